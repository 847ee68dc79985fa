#pragma once
// A window the window system resizes (the page's canvas following the browser
// window): the back buffer takes the new client size through the device reset
// a full-screen change uses, and the camera the new aspect ratio.

// Called before each frame: does nothing in full screen, for an empty client
// area, or when the back buffer already has the client area's size.
void followWindowResize();
