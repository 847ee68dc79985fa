// The module handle, the high-resolution counter and the pseudo-handles of the
// current process and thread, on SDL. The system version and thread affinity
// differ between targets: system_<target>.cpp.
#include "platform/system.h"

#include "platform/session/session_journal.h"

#include <SDL.h>

namespace {

HANDLE const currentProcess = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
HANDLE const currentThread = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));
int moduleAnchor = 0;

} // namespace

HINSTANCE GetModuleHandleA(const char* moduleName) {
    return moduleName == nullptr ? &moduleAnchor : nullptr;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
    if (counter == nullptr) {
        return FALSE;
    }
    counter->QuadPart =
        session::passCounter(static_cast<std::int64_t>(SDL_GetPerformanceCounter()));
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (frequency == nullptr) {
        return FALSE;
    }
    std::int64_t value = static_cast<std::int64_t>(SDL_GetPerformanceFrequency());
    const bool ok = session::passFrequency(value > 0, value);
    frequency->QuadPart = value;
    return ok ? TRUE : FALSE;
}

HANDLE GetCurrentProcess() {
    return currentProcess;
}

HANDLE GetCurrentThread() {
    return currentThread;
}
