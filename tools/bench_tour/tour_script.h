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

// The screen the tour is made for (the window is half of it): bench/tour/tour.vses
// is made for this one; the browser's benchmark makes one for 1920 x 1080.
inline constexpr int screenWidth = 1280;
inline constexpr int screenHeight = 720;

// The tour as a session script in path, for a screen of the given size (the
// same steps: the mouse's counts do not depend on it); false with the reason
// on stderr.
bool writeTour(const char* path, int screenW = screenWidth, int screenH = screenHeight);

} // namespace tour
