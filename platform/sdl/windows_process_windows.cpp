/*
 * Forwards straight to kernel32 and keeps no state between calls; results pass through unaltered,
 * except that the version is cut to its low 16 bits.
 */
#include "platform/sdl/windows_process.h"

#include <windows.h>

namespace windows_process {

std::uint32_t versionWord() {
    return static_cast<std::uint32_t>(::GetVersion() & 0xFFFF);
}

bool affinityMasks(std::uintptr_t& processMask, std::uintptr_t& systemMask) {
    // Locals take the masks first, so a refusal leaves the caller's two variables untouched.
    DWORD_PTR process = 0, system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) {
        return false;
    }
    processMask = process;
    systemMask = system;
    return true;
}

std::uintptr_t bindCallingThread(std::uintptr_t mask) {
    return ::SetThreadAffinityMask(::GetCurrentThread(), mask);
}

} // namespace windows_process
