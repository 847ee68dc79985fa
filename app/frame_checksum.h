#pragma once
// One number for the state a frame leaves behind: every camera value, the
// scene settings, the mouse's smoothing, the window's size, activation and
// full-screen state, the frame rate shown and the held movement keys. A replay
// compares it with the recorded one frame by frame.
#include <cstdint>

std::uint64_t frameChecksum();
