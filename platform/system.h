#pragma once
// Process and clock services under the Win32 names the program calls:
// the module handle, the system version, the high-resolution counter and
// thread affinity. Implemented in platform/sdl/ (SDL's performance counter,
// uname, sched_getaffinity and pthread_setaffinity_np).
#include "platform/result.h"
#include "platform/window.h"

#include <cstdint>

using DWORD_PTR = std::uintptr_t;

union LARGE_INTEGER {
    std::int64_t QuadPart;
};

HINSTANCE GetModuleHandleA(const char* moduleName);

// Low byte: major version, next byte: minor version (on Linux the kernel's).
DWORD GetVersion();

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

HANDLE GetCurrentProcess();
HANDLE GetCurrentThread();
BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask);
DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask);

// The end of the process with the code main returns, as `return
// EndProcess(code);` from main. In the browser, main finishes outside the
// call that started it once the program has yielded to the page, and the
// value it returns is lost; the code goes to the runtime's exit instead,
// which ends the program and hands the code to the page. Elsewhere it returns
// the code.
int EndProcess(int exitCode);
