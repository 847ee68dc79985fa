// The process services on Windows (run under wine): the version Windows
// reports and thread affinity within the process's mask.
#include "platform/system.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowsSystem, VersionIsAWindowsMajorAndMinor) {
    const DWORD version = GetVersion();
    EXPECT_GE(version & 0xFF, 5u) << "Windows 2000 or later";
    EXPECT_LE(version & 0xFF, 10u);
    EXPECT_EQ(version >> 16, 0u) << "the build number is not part of it";
}

TEST(WindowsSystem, ThreadBindsToTheLowestProcessorOfTheProcessAndBack) {
    DWORD_PTR processMask = 0, systemMask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
    ASSERT_NE(processMask, 0u);
    EXPECT_EQ(processMask & ~systemMask, 0u) << "the process mask lies within the system's";
    const DWORD_PTR lowest = processMask & (~processMask + 1);

    // A new thread runs on the process's mask, so binding returns it.
    EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), lowest), processMask);
    EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), processMask), lowest);
    DWORD_PTR afterBinding = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &afterBinding, &systemMask));
    EXPECT_EQ(afterBinding, processMask);
}

TEST(WindowsSystem, AffinityRefusesEmptyForeignAndUnknown) {
    DWORD_PTR processMask = 0, systemMask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
    EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), 0), 0u);
    if (~systemMask != 0) {
        EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), ~systemMask), 0u);
    }
    int otherThread = 0;
    EXPECT_EQ(SetThreadAffinityMask(&otherThread, processMask), 0u);
    EXPECT_FALSE(GetProcessAffinityMask(&otherThread, &processMask, &systemMask));
    EXPECT_FALSE(GetProcessAffinityMask(GetCurrentProcess(), nullptr, &systemMask));
    // Nothing refused changed the binding: the thread still has the whole mask.
    EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), processMask), processMask);
}

} // namespace
