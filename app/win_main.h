#pragma once
// The entry point: the window class, the window, start-up, the message loop and
// shut-down. Returns the exit code that WM_QUIT carries, 0 when start-up failed.
#include "platform/window.h"

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, char* commandLine, int showCommand);
