// Binds the main thread to the lowest-numbered processor the process may use.
#include "app/processor_binding.h"

#include "platform/system.h"

void bindToFirstProcessor() {
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) ||
        processMask == 0) {
        return;
    }
    const DWORD_PTR lowestProcessor = processMask & (~processMask + 1);
    SetThreadAffinityMask(GetCurrentThread(), lowestProcessor);
}
