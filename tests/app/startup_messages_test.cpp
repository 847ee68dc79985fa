// The text of the box that reports a failed start-up step.
#include "app/startup_messages.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The fixed heading comes first and the reason follows, so an empty reason leaves just the heading
// and its two line feeds.
TEST(StartupMessages, FailureTextIsTheHeadingTwoLineFeedsAndTheMessage) {
    EXPECT_EQ(initializationFailureText("Failed to load bigship1.x."),
              "Application initialization failed!\n\nFailed to load bigship1.x.");
    EXPECT_EQ(initializationFailureText(std::runtime_error(fontFailureText).what()),
              "Application initialization failed!\n\nFailed to create font.");
    EXPECT_EQ(initializationFailureText(""), "Application initialization failed!\n\n");
    // Null must be accepted and read as an empty text; building a std::string from a null pointer
    // would be undefined.
    EXPECT_EQ(initializationFailureText(nullptr), "Application initialization failed!\n\n");
}

TEST(StartupMessages, DeviceFailureHasItsOwnText) {
    EXPECT_STREQ(direct3DFailureText, "Direct3D initialization failed!");
    EXPECT_STREQ(startupErrorCaption, "Error");
}

} // namespace
