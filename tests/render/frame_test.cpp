// The frame: clear, scene, floor, ship only in Orbit, the heads-up text at 4, 2
// and present; a failed BeginScene skips it all. The font's size and quality.
#include "render_fixture.h"

#include "render/hud_text.h"

namespace {

using rendertest::RenderTest;

// Starts the whole application, so that a test can draw a frame at once. The start-up has to leave
// the call log empty, because tests here read its first entry as the Clear of their own frame.
class FrameTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        startUp();
    }

    // Builds the expected page straight from the globals instead of through gatherHudStatus(), so
    // a field gathered wrongly shows up as a difference. It reflects the state at the moment of
    // the call and must be used before anything changes after the frame.
    static std::string statusPageNow() {
        HudStatus s;
        s.framesPerSecond = framesPerSecond;
        s.msaaSamples = msaaSamples;
        s.maxAnisotropy = maxAnisotropy;
        s.parallaxEnabled = sceneSettings.parallaxEnabled;
        s.eye = camera.getPosition();
        s.velocity = camera.getCurrentVelocity();
        s.behavior = camera.getBehavior();
        s.rotationSpeed = camera.getRotationSpeed();
        s.targetYAxisOrbiting = camera.isTargetYAxisOrbiting();
        s.smoothingEnabled = Mouse::instance().smoothingEnabled;
        s.mouseSensitivity = Mouse::instance().weightModifier;
        TextBuilder text;
        writeStatusPage(text, s);
        return text.c_str();
    }

    // A frame as the main loop draws it.
    static void drawFrame() { renderFrame(mainWindow, gatherHudStatus()); }
};

TEST_F(FrameTest, AnOrbitFrameDrawsFloorShipAndText) {
    ASSERT_EQ(camera.getBehavior(), CameraBehavior::Orbit);
    drawFrame();
    const std::vector<std::string>& calls = fake::calls();
    // Flags 0x3 clear the colour target and the depth buffer together, with depth 1 as the
    // farthest value.
    EXPECT_EQ(calls.front(), "device.Clear(0, null, 0x3, 0x0, 1, 0)");
    EXPECT_EQ(calls[1], "device.BeginScene()");
    // findCall() gives a place in the log, so comparing the places proves the drawing order. The
    // first comparison is with 1, the place of BeginScene.
    const int floorDraw = fake::findCall("device.DrawPrimitive");
    const int shipDraw = fake::findCall("bigship1.DrawSubset(0)");
    const int text = fake::findCall("font.DrawTextA");
    EXPECT_LT(1, floorDraw);
    EXPECT_LT(floorDraw, shipDraw);
    EXPECT_LT(shipDraw, text);
    EXPECT_EQ(calls[calls.size() - 2], "device.EndScene()");
    EXPECT_EQ(calls.back(), "device.Present(null, null, null, null)");
}

TEST_F(FrameTest, TheShipIsDrawnOnlyInOrbit) {
    // Orbit comes last, so the loop also shows the ship returning after three behaviors without
    // it.
    for (CameraBehavior behavior : {CameraBehavior::FirstPerson, CameraBehavior::Spectator,
                                    CameraBehavior::Flight, CameraBehavior::Orbit}) {
        camera.setBehavior(behavior);
        fake::clearCalls();
        drawFrame();
        const bool orbit = behavior == CameraBehavior::Orbit;
        EXPECT_EQ(fake::callsContaining("blinn_phong.").empty(), !orbit)
            << static_cast<int>(behavior);
        EXPECT_EQ(fake::callsContaining("DrawPrimitive").size(), 1u);
        EXPECT_EQ(fake::callsContaining("font.DrawTextA").size(), 1u);
        EXPECT_EQ(fake::calls().back(), "device.Present(null, null, null, null)");
    }
}

TEST_F(FrameTest, AFailedBeginSceneSkipsTheWholeFrame) {
    // Limited to one failure, so that the second frame below can succeed.
    fake::scriptResult("BeginScene", D3DERR_DEVICELOST, 1);
    drawFrame();
    // Neither EndScene nor Present follows: there is no open scene to end and no finished picture
    // to show.
    EXPECT_EQ(fake::calls(), (std::vector<std::string>{"device.Clear(0, null, 0x3, 0x0, 1, 0)",
                                                       "device.BeginScene()"}));
    EXPECT_FALSE(fake::lastDrawnText().drawn);
    fake::clearCalls();
    drawFrame(); // the next pass draws again
    EXPECT_EQ(fake::calls().back(), "device.Present(null, null, null, null)");
}

TEST_F(FrameTest, TheStatusPageFirstThenHelpThenStatusAgain) {
    drawFrame();
    const fake::DrawnText& drawn = fake::lastDrawnText();
    EXPECT_EQ(drawn.text, statusPageNow());
    // Searching backwards from place 0 can match only at the very start, so a result of 0 means
    // that the text begins with this line.
    EXPECT_EQ(drawn.text.rfind("FPS: 0\n", 0), 0u);
    EXPECT_NE(drawn.text.find("  Behavior: Orbit\n"), std::string::npos);
    sceneSettings.showHelp = true;
    drawFrame();
    EXPECT_EQ(fake::lastDrawnText().text.rfind("Press 1 to switch to first person behavior\n", 0),
              0u);
    sceneSettings.showHelp = false;
    drawFrame();
    EXPECT_EQ(fake::lastDrawnText().text, statusPageNow());
}

TEST_F(FrameTest, TextSitsAt4And2InTheWindowAndInFullScreen) {
    drawFrame();
    const fake::DrawnText& drawn = fake::lastDrawnText();
    // A count of -1 tells DrawText that the string ends at its null character.
    EXPECT_EQ(drawn.count, -1);
    EXPECT_EQ(drawn.format, DT_EXPANDTABS);
    EXPECT_EQ(drawn.color, 0xFFFFFF00u);
    EXPECT_EQ(drawn.rect.left, 4);
    EXPECT_EQ(drawn.rect.top, 2);
    // Right and bottom are the full size of the client area, not reduced by the offset of 4 and 2.
    // They have to follow the switch to full screen, where they become 1920 and 1080.
    EXPECT_EQ(drawn.rect.right, 960);
    EXPECT_EQ(drawn.rect.bottom, 540);
    EXPECT_GE(fake::findCall("font.DrawTextA(null, "), 0);
    toggleFullScreen();
    drawFrame();
    EXPECT_EQ(fake::lastDrawnText().rect.left, 4);
    EXPECT_EQ(fake::lastDrawnText().rect.top, 2);
    EXPECT_EQ(fake::lastDrawnText().rect.right, 1920);
    EXPECT_EQ(fake::lastDrawnText().rect.bottom, 1080);
    // Back to the window, so that the fixture takes down the same mode it set up.
    toggleFullScreen();
}

TEST_F(FrameTest, StatusShowsTheDeviceSettingsAndToggles) {
    sceneSettings.parallaxEnabled = true;
    Mouse::instance().smoothingEnabled = false;
    // The -0.001 rounds to zero at two decimals but keeps its sign, hence the "-0.00" expected
    // below.
    camera.setCurrentVelocity(-0.001f, 0.5f, 0.0f);
    drawFrame();
    const std::string& text = fake::lastDrawnText().text;
    EXPECT_NE(text.find("Multisample anti-aliasing: 4x\nAnisotropic filtering: 16x\n"),
              std::string::npos);
    EXPECT_NE(text.find("Floor effect: Parallax normal mapping\n"), std::string::npos);
    EXPECT_NE(text.find("  Velocity: x:-0.00 y:0.50 z:0.00\n"), std::string::npos);
    EXPECT_NE(text.find("  Smoothing: disabled\n"), std::string::npos);
}

TEST(FontTest, QualityFromTheSystemVersion) {
    struct Case {
        DWORD version; // low byte major, next byte minor
        DWORD quality;
    };
    // ClearType is expected for version 5.1 and for major version 6 and up, but not for 5.2, so a
    // plain "5.1 or later" would be wrong. In the last case the low word 0x0306 reads as 6.3, and
    // the high word must be ignored.
    const Case cases[] = {{0x0006, CLEARTYPE_QUALITY},   {0x0106, CLEARTYPE_QUALITY},
                          {0x000A, CLEARTYPE_QUALITY},   {0x0105, CLEARTYPE_QUALITY},
                          {0x0005, ANTIALIASED_QUALITY}, {0x0205, ANTIALIASED_QUALITY},
                          {0x0004, ANTIALIASED_QUALITY}, {0x1A0B0306, CLEARTYPE_QUALITY}};
    for (const Case& c : cases) {
        EXPECT_EQ(fontQualityForVersion(c.version), c.quality) << std::hex << c.version;
    }
}

TEST(FontTest, AnEightPointHeight) {
    // Eight points are 8 * dpi / 72 pixels, with the fraction cut off rather than rounded: 96
    // gives 10.67 and so -10, 192 gives 21.33 and so -21. A negative height asks for the height of
    // the characters rather than of the whole cell.
    const std::pair<int, INT> cases[] = {{96, -10}, {120, -13}, {144, -16},
                                         {72, -8},  {0, 0},     {192, -21}};
    for (const auto& [dpi, height] : cases) {
        EXPECT_EQ(fontHeightForDpi(dpi), height) << dpi;
    }
}

// Sets up only the device, not the whole application, so that each test makes the font itself and
// sees just the calls of createFont().
class CreateFontTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_TRUE(initDirect3D(mainWindow));
        fake::clearCalls();
    }
};

TEST_F(CreateFontTest, BoldArialAtTheScreensDensity) {
    fake::windowState().pixelsPerInch = 120;
    ASSERT_TRUE(createFont());
    EXPECT_GE(fake::findCall("GetDeviceCaps(LOGPIXELSY)"), 0);
    EXPECT_GE(fake::findCall("ReleaseDC()"), 0);
    // At 120 pixels per inch the height is 8 * 120 / 72 = 13.33, cut to -13. The weight 700 is
    // bold.
    EXPECT_EQ(fake::callsContaining("D3DXCreateFontA"),
              std::vector<std::string>{"D3DXCreateFontA(-13, 0, 700, 1, 0, 1, 0, 5, 0, Arial)"});
}

TEST_F(CreateFontTest, WithoutTheScreensContextTheHeightIsZero) {
    // With no context there is no density to read, so it counts as 0 and the height becomes 0.
    // That is not treated as an error, and ReleaseDC must not be called for a context that was
    // never obtained.
    fake::scriptResult("GetDC", E_FAIL);
    ASSERT_TRUE(createFont());
    EXPECT_EQ(fake::lastFontCreation().height, 0);
    EXPECT_EQ(fake::callsContaining("ReleaseDC"), std::vector<std::string>{});
}

TEST_F(CreateFontTest, TheQualityIsKeptFromTheFirstCall) {
    ASSERT_TRUE(createFont());
    // Read back rather than assumed, because an earlier test in the same process may already have
    // fixed the quality.
    const DWORD first = fake::lastFontCreation().quality;
    font->Release();
    font = nullptr;
    // Picks a version that would give the other quality, 5.0 against 6.0, so the test would notice
    // if the version were looked at again.
    fake::systemState().version = first == CLEARTYPE_QUALITY ? 0x0005 : 0x0006;
    ASSERT_TRUE(createFont());
    EXPECT_EQ(fake::lastFontCreation().quality, first);
}

TEST_F(CreateFontTest, AFailedCreationReportsFalse) {
    fake::scriptResult("D3DXCreateFontA", E_FAIL);
    EXPECT_FALSE(createFont());
    // The global must stay null, so that no later code takes it for a usable font.
    EXPECT_EQ(font, nullptr);
}

} // namespace
