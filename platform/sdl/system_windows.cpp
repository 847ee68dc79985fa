// The system version and thread affinity from Windows itself (through
// windows_process.h, which keeps windows.h out of this file). Windows keeps
// one affinity mask per process, so the process's mask is read when asked.
#include "platform/system.h"

#include "platform/sdl/windows_process.h"

DWORD GetVersion() {
    return windows_process::versionWord();
}

BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask) {
    if (process != GetCurrentProcess() || processMask == nullptr || systemMask == nullptr) {
        return FALSE;
    }
    std::uintptr_t processBits = 0, systemBits = 0;
    if (!windows_process::affinityMasks(processBits, systemBits) || processBits == 0) {
        return FALSE;
    }
    *processMask = processBits;
    *systemMask = systemBits;
    return TRUE;
}

// Returns the thread's previous mask, or 0 when the mask is empty or Windows
// refuses it (a processor outside the process's mask).
DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask) {
    if (thread != GetCurrentThread() || mask == 0) {
        return 0;
    }
    return windows_process::bindCallingThread(mask);
}
