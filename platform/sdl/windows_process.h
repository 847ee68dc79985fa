#pragma once
// The few kernel32 calls the Windows system services need, behind plain
// types: platform/system.h declares the program's own functions under the
// Win32 names, so it and windows.h never meet in one file
// (windows_process_windows.cpp includes windows.h, system_windows.cpp this).
#include <cstdint>

namespace windows_process {

// GetVersion's low word: the major version in the low byte, the minor above.
std::uint32_t versionWord();

// The process's and the system's affinity masks; false when Windows refuses.
bool affinityMasks(std::uintptr_t& processMask, std::uintptr_t& systemMask);

// Binds the calling thread to the processors of the mask; the previous mask,
// or 0 when Windows refuses.
std::uintptr_t bindCallingThread(std::uintptr_t mask);

} // namespace windows_process
