#pragma once
// Test-facing state of the fake process and clock services (platform/system.h):
// the system version, the performance counter and the affinity masks. Every
// call is also written to the shared call log (call_log.h).
#include "platform/system.h"

#include <cstdint>

namespace fake {

struct SystemState {
    DWORD version = 0x0106; // low byte major, next byte minor: 6.1
    std::int64_t counterFrequency = 1000000;
    std::int64_t counterTicks = 0; // returned by QueryPerformanceCounter
    std::int64_t counterStep = 0;  // added after each QueryPerformanceCounter
    bool counterWorks = true;
    DWORD_PTR processAffinityMask = 0x6; // processors 1 and 2
    bool affinityQueryWorks = true;
    DWORD_PTR threadAffinityMask = 0; // last mask given to SetThreadAffinityMask
};

// The one state every fake system call reads.
SystemState& systemState();
// Back to the values above.
void resetSystem();

} // namespace fake
