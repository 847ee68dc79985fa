// The system version from uname and thread affinity from sched_getaffinity
// and pthread_setaffinity_np.
#include "platform/system.h"

#include <pthread.h>
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>

namespace {

inline constexpr int maskBits = static_cast<int>(sizeof(DWORD_PTR) * 8);

DWORD_PTR toMask(const cpu_set_t& set) {
    DWORD_PTR mask = 0;
    for (int cpu = 0; cpu < maskBits; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            mask |= DWORD_PTR{1} << cpu;
        }
    }
    return mask;
}

cpu_set_t toSet(DWORD_PTR mask) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < maskBits; ++cpu) {
        if (mask & (DWORD_PTR{1} << cpu)) {
            CPU_SET(cpu, &set);
        }
    }
    return set;
}

DWORD_PTR readThreadMask() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        return 0;
    }
    return toMask(set);
}

// Linux keeps an affinity per thread. The process's mask is the one the main
// thread had when the program started, before anything was bound.
const DWORD_PTR processMaskAtStart = readThreadMask();

DWORD_PTR systemMask() {
    const long configured = sysconf(_SC_NPROCESSORS_CONF);
    const int count =
        configured < 1 ? 1 : (configured > maskBits ? maskBits : static_cast<int>(configured));
    return count == maskBits ? ~DWORD_PTR{0} : (DWORD_PTR{1} << count) - 1;
}

} // namespace

DWORD GetVersion() {
    utsname name{};
    unsigned major = 0, minor = 0;
    if (uname(&name) != 0 || std::sscanf(name.release, "%u.%u", &major, &minor) < 1) {
        return 0;
    }
    return (major & 0xFF) | ((minor & 0xFF) << 8);
}

BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMaskOut) {
    if (process != GetCurrentProcess() || processMask == nullptr || systemMaskOut == nullptr ||
        processMaskAtStart == 0) {
        return FALSE;
    }
    *processMask = processMaskAtStart;
    *systemMaskOut = systemMask() | processMaskAtStart;
    return TRUE;
}

// Returns the thread's previous mask, or 0 when the mask is empty, names a
// processor outside the process's mask, or the kernel refuses it.
DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask) {
    if (thread != GetCurrentThread() || mask == 0 || (mask & ~processMaskAtStart) != 0) {
        return 0;
    }
    const DWORD_PTR previous = readThreadMask();
    const cpu_set_t set = toSet(mask);
    if (previous == 0 || pthread_setaffinity_np(pthread_self(), sizeof set, &set) != 0) {
        return 0;
    }
    return previous;
}
