// The system version and thread affinity in the browser. The page runs the
// program on one thread of its own, which nothing can move: the process has
// one processor, and binding to it is all that succeeds.
#include "platform/system.h"

#include <sys/utsname.h>

#include <cstdio>

namespace {

constexpr DWORD_PTR onlyProcessor = 1;

} // namespace

DWORD GetVersion() {
    utsname name{};
    unsigned major = 0, minor = 0;
    if (uname(&name) != 0 || std::sscanf(name.release, "%u.%u", &major, &minor) < 1) {
        return 0;
    }
    return (major & 0xFF) | ((minor & 0xFF) << 8);
}

BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask) {
    if (process != GetCurrentProcess() || processMask == nullptr || systemMask == nullptr) {
        return FALSE;
    }
    *processMask = onlyProcessor;
    *systemMask = onlyProcessor;
    return TRUE;
}

// Returns the previous mask (the one processor) when asked for that processor,
// 0 for any other mask.
DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask) {
    if (thread != GetCurrentThread() || mask != onlyProcessor) {
        return 0;
    }
    return onlyProcessor;
}
