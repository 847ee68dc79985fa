#pragma once
// Alt+Enter: the main window as a borderless topmost popup at the screen's
// size with an exclusive full-screen device, and back.

extern bool fullScreen;

// Switches between the window and full screen, resets the device for the new
// size and gives the camera the new aspect ratio.
void toggleFullScreen();
