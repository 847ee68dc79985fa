#pragma once
// The plain-OpenGL loop the benchmark tour is compared with (bench/tour/): a
// draw list captured from the program (platform/draw_capture.h) played with
// nothing but direct GL calls. At opening it makes a window of the list's
// first frame's size, a context like the program's and every object the
// list draws with (the same shader sources, texture levels and buffer
// contents); then each frame sets the state its draws ran with, skipping what
// is already set, draws, resolves the multisampled image into the window and
// swaps. What the program does to decide its draws (input, camera, effects,
// text layout) is not in it. Implemented in platform/plain_gl/.
#include <string>

struct PlainGlLoop;

// nullptr with the reason when the list cannot be read or its objects cannot
// be made.
PlainGlLoop* OpenPlainGlLoop(const char* drawListPath, std::string* error);
int PlainGlFrameCount(const PlainGlLoop& loop);
// Draws frame (0 is the first) and presents it; the window's events are
// taken and dropped.
void DrawPlainGlFrame(PlainGlLoop& loop, int frame);
// The image of the frame drawn last, resolved, as an opaque PNG.
bool SavePlainGlFrame(PlainGlLoop& loop, const char* path, std::string* error);
void ClosePlainGlLoop(PlainGlLoop* loop);
