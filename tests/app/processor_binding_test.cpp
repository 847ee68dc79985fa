// Binding the main thread to the lowest processor of the process.
#include "app/processor_binding.h"
#include "platform/fake/call_log.h"
#include "platform/fake/fake_system.h"

#include <gtest/gtest.h>

namespace {

struct BindingCase {
    DWORD_PTR processMask;
    bool queryWorks;
    DWORD_PTR expectedThreadMask; // 0: SetThreadAffinityMask is not called
};

class ProcessorBinding : public ::testing::TestWithParam<BindingCase> {};

TEST_P(ProcessorBinding, TakesTheLowestSetBit) {
    const BindingCase& c = GetParam();
    fake::resetSystem();
    fake::clearCalls();
    fake::systemState().processAffinityMask = c.processMask;
    fake::systemState().affinityQueryWorks = c.queryWorks;

    bindToFirstProcessor();

    const auto calls = fake::callsContaining("SetThreadAffinityMask");
    if (c.expectedThreadMask == 0) {
        EXPECT_TRUE(calls.empty());
    } else {
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(fake::systemState().threadAffinityMask, c.expectedThreadMask);
    }
}

// The last processor a mask can name (bit 63, or 31 where a mask has 32 bits).
constexpr DWORD_PTR highestProcessor = DWORD_PTR{1} << (sizeof(DWORD_PTR) * 8 - 1);

INSTANTIATE_TEST_SUITE_P(Masks, ProcessorBinding,
                         ::testing::Values(BindingCase{0x6, true, 0x2}, BindingCase{0x1, true, 0x1},
                                           BindingCase{0xF0, true, 0x10},
                                           BindingCase{highestProcessor, true, highestProcessor},
                                           BindingCase{0x0, true, 0}, BindingCase{0x6, false, 0}));

} // namespace
