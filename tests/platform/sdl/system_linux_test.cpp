// The process services on Linux: the version, thread affinity, and the
// message box's text on standard error.
#include "platform/system.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Compares the process services with the kernel's own answers, and checks what MessageBoxA prints.
// currentThreadMask() reads the calling thread's CPU set and packs it one bit per processor, so
// CPUs 0 and 2 give 5; CPUs from 64 up are left out. The affinity tests act on the thread they run
// on, so the binding test ends by widening the mask again, while the message box tests steer the
// output through environment variables.
DWORD_PTR currentThreadMask() {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    DWORD_PTR mask = 0;
    for (int cpu = 0; cpu < 64; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            mask |= DWORD_PTR{1} << cpu;
        }
    }
    return mask;
}

TEST(SdlSystem, VersionIsTheKernelsMajorAndMinor) {
    utsname name{};
    ASSERT_EQ(uname(&name), 0);
    unsigned major = 0, minor = 0;
    // Only the first two numbers are read: a release of 6.8.0 gives 6 and 8, which GetVersion must
    // return as 0x0806 in its low 16 bits, major in the low byte.
    ASSERT_EQ(std::sscanf(name.release, "%u.%u", &major, &minor), 2);
    EXPECT_EQ(GetVersion() & 0xFF, major);
    EXPECT_EQ((GetVersion() >> 8) & 0xFF, minor);
}

TEST(SdlSystem, ThreadBindsToOneProcessorOfTheProcess) {
    DWORD_PTR processMask = 0, systemMask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
    ASSERT_NE(processMask, 0u);
    EXPECT_EQ(processMask & ~systemMask, 0u) << "the process mask lies within the system's";
    const DWORD_PTR before = currentThreadMask();
    // Keeps the lowest set bit, since ~m + 1 is the two's complement of m: a mask of 12 (binary
    // 1100) gives 4.
    const DWORD_PTR lowest = processMask & (~processMask + 1);

    EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), lowest), before);
    EXPECT_EQ(currentThreadMask(), lowest);
    // The process mask stays what it was when the program started.
    DWORD_PTR afterBinding = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &afterBinding, &systemMask));
    EXPECT_EQ(afterBinding, processMask);

    EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), processMask), lowest);
    EXPECT_EQ(currentThreadMask(), before);
}

TEST(SdlSystem, AffinityRefusesEmptyForeignAndUnknown) {
    DWORD_PTR processMask = 0, systemMask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
    const DWORD_PTR before = currentThreadMask();
    EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), 0), 0u);
    // With all bits set in the process mask the complement would be 0, which is the empty mask
    // just tested.
    if (~processMask != 0) {
        EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), ~processMask), 0u);
    }
    int otherThread = 0;
    EXPECT_EQ(SetThreadAffinityMask(&otherThread, processMask), 0u);
    EXPECT_FALSE(GetProcessAffinityMask(&otherThread, &processMask, &systemMask));
    EXPECT_FALSE(GetProcessAffinityMask(GetCurrentProcess(), nullptr, &systemMask));
    EXPECT_EQ(currentThreadMask(), before) << "a refused mask changes nothing";
}

TEST(SdlMessageBox, SuppressedBoxWritesCaptionAndTextToStandardError) {
    setenv("VANTOREL_NO_MESSAGE_BOX", "1", 1);
    ::testing::internal::CaptureStderr();
    const int result =
        MessageBoxA(nullptr, "Application initialization failed!\n\nFailed to create font.",
                    "Error", MB_ICONERROR);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(printed, "Error: Application initialization failed!\n\nFailed to create font.\n");
}

TEST(SdlMessageBox, WithoutADisplayTheTextStillReachesStandardError) {
    // A dialog is asked for, but there is no display to show it on.
    unsetenv("VANTOREL_NO_MESSAGE_BOX");
    const char* display = std::getenv("DISPLAY");
    // Copied, because the unsetenv below can make the pointer from getenv invalid.
    const std::string savedDisplay = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ::testing::internal::CaptureStderr();
    MessageBoxA(nullptr, "Direct3D initialization failed!", "Error", MB_ICONERROR);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    if (!savedDisplay.empty()) {
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    }
    // Position 0 means the output starts with this line; more text may follow it, unlike in the
    // suppressed case, where the whole output is compared.
    EXPECT_EQ(printed.rfind("Error: Direct3D initialization failed!\n", 0), 0u) << printed;
}

} // namespace
