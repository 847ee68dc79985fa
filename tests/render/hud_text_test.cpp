// The two pages of the heads-up text, character for character.
#include "render/hud_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

namespace {
// Counts calls and never goes down, since the delete operators leave it alone; two equal readings
// mean that nothing was allocated between them.
long allocations = 0; // counted by this test program's operator new
} // namespace

// Replaces the global allocator for the whole test program, so allocations by the standard library
// and the test framework count as well.
void* operator new(std::size_t size) {
    ++allocations;
    // malloc(0) may return null, which would look like exhausted memory and throw here; asking for
    // one byte gives a zero-sized request a real pointer.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
// Has to be replaced together with operator new: the memory comes from malloc, so it must go back
// through free.
void operator delete(void* memory) noexcept {
    std::free(memory);
}
// The sized form, which compilers may call from C++14 on when the object's size is known; it must
// free in the same way.
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

// The returned std::string is built from the characters while the local builder still exists, so
// the result outlives it.
std::string helpText() {
    TextBuilder text;
    writeHelpPage(text);
    return text.c_str();
}

std::string statusText(const HudStatus& status) {
    TextBuilder text;
    writeStatusPage(text, status);
    return text.c_str();
}

// The baseline of the status tests. StatusPageAtStartUp spells out these numbers as text, so a
// change here needs the same change there.
HudStatus startState() {
    HudStatus s;
    s.framesPerSecond = 0;
    s.msaaSamples = 4;
    s.maxAnisotropy = 16;
    s.parallaxEnabled = false;
    // Picked up by the two-decimal rounding: 1.975f is stored slightly above 1.975 and prints as
    // 1.98, and -2.208f prints as -2.21.
    s.eye = {0.0f, 1.975f, -2.208f};
    s.velocity = {0.0f, 0.0f, 0.0f};
    s.behavior = CameraBehavior::Orbit;
    s.rotationSpeed = 0.3f;
    s.targetYAxisOrbiting = true;
    s.smoothingEnabled = true;
    s.mouseSensitivity = 0.2f;
    return s;
}

TEST(HudTextTest, HelpPageListsEveryControl) {
    const std::string expected =
        "Press 1 to switch to first person behavior\n"
        "Press 2 to switch to spectator behavior\n"
        "Press 3 to switch to flight behavior\n"
        "Press 4 to switch to orbit behavior\n"
        "\n"
        "First Person and Spectator behaviors\n"
        "  Press W and S to move forwards and backwards\n"
        "  Press A and D to strafe left and right\n"
        "  Press E and Q to move up and down\n"
        "  Move mouse to free look\n"
        "\n"
        "Flight behavior\n"
        "  Press W and S to move forwards and backwards\n"
        "  Press A and D to yaw left and right\n"
        "  Press E and Q to move up and down\n"
        "  Move mouse up and down to change pitch\n"
        "  Move mouse left and right to change roll\n"
        "\n"
        "Orbit behavior\n"
        "  Press SPACE to enable/disable target Y axis orbiting\n"
        "  Move mouse to orbit the model\n"
        "  Mouse wheel to zoom in and out\n"
        "\n"
        "Press M to enable/disable mouse smoothing\n"
        "Press P to toggle between parallax normal mapping and normal mapping\n"
        "Press T to enable/disable the floor color map texture\n"
        "Press + and - to change camera rotation speed\n"
        "Press , and . to change mouse sensitivity\n"
        "Press SPACE to toggle between target y-axis and free orbiting\n"
        "Press BACKSPACE or middle mouse button to level camera\n"
        "Press ALT and ENTER to toggle full screen\n"
        "Press ESC to exit\n"
        "\n"
        "Press H to hide help";
    EXPECT_EQ(helpText(), expected);
}

TEST(HudTextTest, StatusPageAtStartUp) {
    const std::string expected = "FPS: 0\n"
                                 "Multisample anti-aliasing: 4x\n"
                                 "Anisotropic filtering: 16x\n"
                                 "Floor effect: Normal mapping\n"
                                 "\n"
                                 "Camera\n"
                                 "  Position: x:0.00 y:1.98 z:-2.21\n"
                                 "  Velocity: x:0.00 y:0.00 z:0.00\n"
                                 "  Behavior: Orbit\n"
                                 "  Rotation speed: 0.30\n"
                                 "  Orbit style: Target Y axis\n"
                                 "\n"
                                 "Mouse\n"
                                 "  Smoothing: enabled\n"
                                 "  Sensitivity: 0.20\n"
                                 "\n"
                                 "Press H to display help";
    EXPECT_EQ(statusText(startState()), expected);
}

// Changes each field that startState() sets, so a line that ignored its field would still show the
// start value and fail the comparison.
TEST(HudTextTest, StatusPageFollowsEveryValue) {
    HudStatus s = startState();
    s.framesPerSecond = 1234;
    s.msaaSamples = 1;
    s.maxAnisotropy = 0;
    s.parallaxEnabled = true;
    // Rounding in both directions: -3.999 becomes -4.00, while 125.825f is stored as about
    // 125.824997 and therefore prints as 125.82, not 125.83.
    s.eye = {-3.999f, 0.7f, 125.825f};
    // A small negative speed keeps its sign after rounding, so -0.001 is expected as -0.00.
    s.velocity = {-0.001f, 1.0f, -0.25f};
    s.behavior = CameraBehavior::Flight;
    s.rotationSpeed = 1.05f; // 1.04999995
    s.targetYAxisOrbiting = false;
    s.smoothingEnabled = false;
    s.mouseSensitivity = 1.0f;
    const std::string expected = "FPS: 1234\n"
                                 "Multisample anti-aliasing: 1x\n"
                                 "Anisotropic filtering: 0x\n"
                                 "Floor effect: Parallax normal mapping\n"
                                 "\n"
                                 "Camera\n"
                                 "  Position: x:-4.00 y:0.70 z:125.82\n"
                                 "  Velocity: x:-0.00 y:1.00 z:-0.25\n"
                                 "  Behavior: Flight\n"
                                 "  Rotation speed: 1.05\n"
                                 "  Orbit style: Free\n"
                                 "\n"
                                 "Mouse\n"
                                 "  Smoothing: disabled\n"
                                 "  Sensitivity: 1.00\n"
                                 "\n"
                                 "Press H to display help";
    EXPECT_EQ(statusText(s), expected);
}

TEST(HudTextTest, BehaviourNames) {
    struct Case {
        int value;
        const char* line;
    };
    // Pins the numeric order of the behaviors from 0 to 3, and takes one value past each end, 4
    // and -1, which must print as Unknown.
    const Case cases[] = {{0, "  Behavior: First Person\n"}, {1, "  Behavior: Spectator\n"},
                          {2, "  Behavior: Flight\n"},       {3, "  Behavior: Orbit\n"},
                          {4, "  Behavior: Unknown\n"},      {-1, "  Behavior: Unknown\n"}};
    for (const Case& c : cases) {
        HudStatus s = startState();
        s.behavior = static_cast<CameraBehavior>(c.value);
        // The searched text includes the line break, so a name followed by further characters
        // would not match.
        EXPECT_NE(statusText(s).find(c.line), std::string::npos) << c.value;
    }
}

TEST(HudTextTest, RebuildingAPageAllocatesNothing) {
    // Constructed before the counter is read, so whatever its construction allocates stays out of
    // the measurement.
    static TextBuilder text;
    const HudStatus status = startState();
    const long before = allocations;
    // Calls the page writers directly, because helpText() and statusText() build a std::string
    // whose own allocation would be counted. Clearing before each page makes the two pages reuse
    // one builder, as the test's 200 rebuilds require.
    for (int frame = 0; frame < 100; ++frame) {
        text.clear();
        writeStatusPage(text, status);
        text.clear();
        writeHelpPage(text);
    }
    EXPECT_EQ(allocations, before);
}

} // namespace
