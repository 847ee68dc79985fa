#pragma once
// The benchmark tour as a list of steps: which keys are held, how the mouse
// moves and the wheel turns, for how many frames of a steady 60 frames a
// second. It visits all four behaviours, moves, turns and zooms, switches
// parallax and the colour map, opens the help page, and goes full screen and
// back.
#include <cstdint>
#include <vector>

namespace tour {

struct Step {
    int frames = 1;
    std::vector<std::uint8_t> keys; // scan codes held during the step
    int mouseX = 0;                 // counts per frame
    int mouseY = 0;
    int wheel = 0; // counts per frame (120 a notch)
};

std::vector<Step> tourSteps();

// The tour as a session script in path; false with the reason on stderr.
bool writeTour(const char* path);

// The screen the tour is made for (the window is half of it).
inline constexpr int screenWidth = 1280;
inline constexpr int screenHeight = 720;

} // namespace tour
