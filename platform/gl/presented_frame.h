#pragma once
// The moment the first frame reaches the screen, offered to the page in the
// browser (presented_frame_web.cpp: performance.now() kept in
// Module.firstFramePresentedAt, for the start-up benchmark); on the desktop
// nothing is kept (presented_frame_desktop.cpp), the benchmark times the run.

// Called after each present; only the first call does anything.
void notePresentedFrame();
