/*
 * Declares the functions the shell is built from; main hands control to WinMain once the options
 * are read, and updateFrame takes averaged seconds.
 */
#pragma once
// The shell's sequences: start-up, the per-frame update, shut-down.
#include "platform/window.h"

LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HWND createMainWindow(const WNDCLASSEXA& windowClass);
void bindToFirstProcessor();
bool initApplication();
void updateFrame(float elapsedSeconds);
void shutdownApplication();
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, char* commandLine, int showCommand);
