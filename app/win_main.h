#pragma once
// The entry point: the window class, the window, start-up, the message loop and
// shut-down. Returns the exit code that WM_QUIT carries, or that of the run's
// end (app/exit_codes.h): exitFailure when start-up failed or a replay differs.
#include "platform/window.h"

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, char* commandLine, int showCommand);
