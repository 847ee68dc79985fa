#pragma once
// The window procedure: tracks the client size and whether the window is active.
#include "platform/window.h"

LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
