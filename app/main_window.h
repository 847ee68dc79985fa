#pragma once
// The one window and the values the window procedure keeps about it.
#include "platform/window.h"

extern HWND mainWindow;   // set once, right after creation
extern bool windowActive; // frames are produced only while set
extern int clientWidth;   // client area width in pixels
extern int clientHeight;  // client area height in pixels

// The window, invisible, placed with a client area half the screen each way,
// centred; nullptr when it cannot be made. Sets clientWidth and clientHeight.
HWND createMainWindow(const WNDCLASSEXA& windowClass);

// Client width over client height, as the camera's projection takes it.
float clientAspectRatio();
