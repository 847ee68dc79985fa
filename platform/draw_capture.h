#pragma once
// Capturing a run's draws for the plain-OpenGL comparison of the benchmark
// tour (bench/tour/): while a capture runs, the GL device notes every clear,
// draw, buffer write and present it issues, with the GL state each draw used
// and the objects it drew with, read back from GL itself. Reading state back
// is slow, so a captured run is for this and nothing else; a run without a
// capture is untouched. Implemented in platform/gl/; the list is
// platform/draw_list/draw_list.h.
#include <string>

// From now on every frame is noted; call before the device is made.
void StartDrawCapture();

// Writes the frames noted so far as a draw list file. False with the reason
// when nothing was captured, a draw used state the list cannot hold, or the
// file cannot be written.
bool SaveDrawCapture(const char* path, std::string* error);
