// The device: creation and its failures, the multisample choice and the strict
// reset order.
#include "render_fixture.h"

namespace {

using rendertest::RenderTest;

using rendertest::expectInOrder;

// Adds no set-up, because these tests must prepare the fake before they call initDirect3D
// themselves.
class DeviceTest : public RenderTest {};

TEST_F(DeviceTest, CreatesTheDeviceForTheWindow) {
    ASSERT_TRUE(initDirect3D(mainWindow));
    EXPECT_EQ(fake::calls().front(), "Direct3DCreate9(32)");
    EXPECT_EQ(fake::calls()[1], "direct3D.GetAdapterDisplayMode(0)");
    // The sample counts between 16 and 4 are asked as well, so this list names only some of the
    // calls. The depth format, 75, is asked at 4 samples, once the back buffer format, 22, has
    // been accepted. All of this must come before CreateDevice, whose parameters carry the choice.
    expectInOrder({"direct3D.CheckDeviceMultiSampleType(0, 1, 22, 1, 16)",
                   "direct3D.CheckDeviceMultiSampleType(0, 1, 22, 1, 4)",
                   "direct3D.CheckDeviceMultiSampleType(0, 1, 75, 1, 4)",
                   "direct3D.CreateDevice(0, 1, window, 0x50, ", "device.GetDeviceCaps()"});
    // When the first attempt succeeds there must be no second one; CreationFailures covers the
    // fallback.
    EXPECT_EQ(fake::callsContaining("CreateDevice").size(), 1u);
    const D3DPRESENT_PARAMETERS& p = fake::lastPresentParameters();
    // For a windowed device, zero width and height make Direct3D take the size of the window's
    // client area.
    EXPECT_EQ(p.BackBufferWidth, 0u);
    EXPECT_EQ(p.BackBufferHeight, 0u);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(p.BackBufferCount, 1u);
    EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    EXPECT_EQ(p.MultiSampleQuality, 0u);
    // Direct3D 9 allows multisampling only with the discard swap effect, so these two settings
    // depend on each other.
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(p.hDeviceWindow, mainWindow);
    EXPECT_EQ(p.Windowed, TRUE);
    EXPECT_EQ(p.EnableAutoDepthStencil, TRUE);
    EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(p.Flags, D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL);
    EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(p.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(msaaSamples, 4u);
    EXPECT_EQ(maxAnisotropy, 16u);
}

TEST_F(DeviceTest, CreationFailures) {
    struct Case {
        const char* what;
        bool available;
        const char* script;
        // How many calls fail: 1 fails only the first attempt, so the retry succeeds, and -1 makes
        // each attempt fail.
        int times;
        bool succeeds;
        const char* behaviour; // of the device that was made
    };
    const Case cases[] = {
        {"no Direct3D", false, nullptr, 0, false, nullptr},
        {"no display mode", true, "GetAdapterDisplayMode", -1, false, nullptr},
        {"no device at all", true, "CreateDevice", -1, false, nullptr},
        {"software vertex processing only", true, "CreateDevice", 1, true, "0x20"},
    };
    for (const Case& c : cases) {
        // Clears the script and the recorded calls of the case before, which would otherwise
        // decide this one.
        fake::resetGraphics();
        fake::graphicsState().direct3DAvailable = c.available;
        if (c.script) {
            fake::scriptResult(c.script, E_FAIL, c.times);
        }
        EXPECT_EQ(initDirect3D(mainWindow), c.succeeds) << c.what;
        // Both globals must agree with the result. When CreateDevice fails, the Direct3D object
        // already exists, so it has to be released and its pointer cleared too.
        EXPECT_EQ(direct3D != nullptr, c.succeeds) << c.what;
        EXPECT_EQ(device != nullptr, c.succeeds) << c.what;
        if (c.succeeds) {
            EXPECT_GE(fake::findCall(std::string("CreateDevice(0, 1, window, ") + c.behaviour), 0)
                << c.what;
        } else {
            // The fake keeps count of unreleased objects. A failed start must leave none, even
            // before shutdownApplication runs.
            EXPECT_EQ(fake::liveObjects(), std::vector<std::string>{}) << c.what;
        }
        shutdownApplication();
    }
}

TEST_F(DeviceTest, AnisotropyFromTheCaps) {
    struct Case {
        DWORD rasterCaps, maxAnisotropy;
        bool capsFail;
        // Without the raster capability the result is 1, whatever maximum the caps name. The 0 of
        // the last case is the value set before the call: failing caps leave the variable
        // untouched and do not make initDirect3D fail.
        unsigned int shown;
    };
    const Case cases[] = {{D3DPRASTERCAPS_ANISOTROPY, 16, false, 16},
                          {D3DPRASTERCAPS_ANISOTROPY, 4, false, 4},
                          {0, 16, false, 1},
                          {D3DPRASTERCAPS_ANISOTROPY, 16, true, 0}};
    for (const Case& c : cases) {
        fake::graphicsState().caps.RasterCaps = c.rasterCaps;
        fake::graphicsState().caps.MaxAnisotropy = c.maxAnisotropy;
        fake::scriptResult("GetDeviceCaps", c.capsFail ? E_FAIL : S_OK);
        // 0 is a value that no successful query in the table gives, so an untouched variable can
        // be told from one set to 1.
        maxAnisotropy = 0;
        ASSERT_TRUE(initDirect3D(mainWindow));
        EXPECT_EQ(maxAnisotropy, c.shown);
        shutdownApplication();
    }
}

TEST_F(DeviceTest, MultisampleChoice) {
    using Levels = std::map<DWORD, fake::MultisampleAnswer>; // samples -> answer
    struct Case {
        const char* what;
        // Quality levels by sample count for each format. A count missing from a map is
        // unsupported for that format.
        Levels backBuffer, depth;
        D3DMULTISAMPLE_TYPE type;
        // The highest quality is one less than the number of levels: four levels give 3. With zero
        // levels the unsigned subtraction would wrap to 4294967295, so that case has to give 0.
        DWORD quality;
        unsigned int samples;
    };
    // The failing answer also reports one level, the same as the back buffer's answer in its case.
    // Only the result code tells them apart, so comparing level counts alone would choose 16
    // samples.
    const fake::MultisampleAnswer one{D3D_OK, 1}, two{D3D_OK, 2}, three{D3D_OK, 3}, none{D3D_OK, 0},
        four{D3D_OK, 4}, fails{D3DERR_NOTAVAILABLE, 1};
    // clang-format off
    const Case cases[] = {
        {"differing counts are passed over", {{8, three}, {4, one}}, {{8, two}, {4, one}}, D3DMULTISAMPLE_4_SAMPLES, 0, 4},
        {"the highest shared type wins", {{16, four}, {8, one}}, {{16, four}, {8, one}}, D3DMULTISAMPLE_16_SAMPLES, 3, 16},
        {"a failed depth check is passed over", {{16, one}, {15, one}}, {{16, fails}, {15, one}}, D3DMULTISAMPLE_15_SAMPLES, 0, 15},
        {"zero levels on both gives quality 0", {{2, none}}, {{2, none}}, D3DMULTISAMPLE_2_SAMPLES, 0, 2},
        {"nothing shared", {{8, one}}, {{4, one}}, D3DMULTISAMPLE_NONE, 0, 1},
        {"nothing at all", {}, {}, D3DMULTISAMPLE_NONE, 0, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        fake::resetGraphics();
        // The fake starts with answers of its own, which would mix with the case's table.
        fake::graphicsState().multisample.clear();
        // The enumerators D3DMULTISAMPLE_2_SAMPLES to 16_SAMPLES have the values 2 to 16, so the
        // sample count can be cast to the type directly.
        for (const auto& [samples, answer] : c.backBuffer) {
            fake::graphicsState()
                .multisample[{D3DFMT_X8R8G8B8, static_cast<D3DMULTISAMPLE_TYPE>(samples)}] = answer;
        }
        for (const auto& [samples, answer] : c.depth) {
            fake::graphicsState()
                .multisample[{D3DFMT_D24S8, static_cast<D3DMULTISAMPLE_TYPE>(samples)}] = answer;
        }
        ASSERT_TRUE(initDirect3D(mainWindow));
        EXPECT_EQ(presentParams.MultiSampleType, c.type) << c.what;
        EXPECT_EQ(presentParams.MultiSampleQuality, c.quality) << c.what;
        // D3DMULTISAMPLE_NONE has the value 0, but the count is then 1, for one sample per pixel.
        EXPECT_EQ(msaaSamples, c.samples) << c.what;
        // Checks what CreateDevice was really given, since the global could be right and still not
        // reach the device.
        EXPECT_EQ(fake::lastPresentParameters().MultiSampleType, c.type) << c.what;
        shutdownApplication();
    }
}

// With no answers in the table each check fails and the search runs to its end: index 0 asks for
// 16 samples and index 14 for 2. The type with the value 1, non-maskable, is not asked.
TEST_F(DeviceTest, EveryCandidateFromSixteenDownIsAsked) {
    fake::graphicsState().multisample.clear();
    ASSERT_TRUE(initDirect3D(mainWindow));
    const std::vector<std::string> checks = fake::callsContaining("CheckDeviceMultiSampleType");
    ASSERT_EQ(checks.size(), 15u); // the back buffer fails each, so depth is never asked
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(checks[static_cast<std::size_t>(i)],
                  "direct3D.CheckDeviceMultiSampleType(0, 1, 22, 1, " + std::to_string(16 - i) +
                      ")");
    }
}

class ResetTest : public RenderTest {
  protected:
    // Runs the whole start-up, because resetDevice calls on the effects and the font as well as
    // the device.
    void SetUp() override {
        RenderTest::SetUp();
        startUp();
    }
};

TEST_F(ResetTest, StrictOrderAndTheFirstFailureStops) {
    // Direct3D 9 refuses a reset while resources in the default pool exist, so the effects and the
    // font let go first and take their resources back only afterwards.
    const std::vector<std::string> sequence{"parallax_normal_mapping.OnLostDevice()",
                                            "blinn_phong.OnLostDevice()",
                                            "font.OnLostDevice()",
                                            "device.Reset(",
                                            "parallax_normal_mapping.OnResetDevice()",
                                            "blinn_phong.OnResetDevice()",
                                            "font.OnResetDevice()"};
    const char* scripts[] = {"parallax_normal_mapping.OnLostDevice",
                             "blinn_phong.OnLostDevice",
                             "font.OnLostDevice",
                             "device.Reset",
                             "parallax_normal_mapping.OnResetDevice",
                             "blinn_phong.OnResetDevice",
                             "font.OnResetDevice"};
    // The last round, with failing equal to 7, scripts nothing and is the successful reset.
    for (std::size_t failing = 0; failing <= sequence.size(); ++failing) {
        // The calls of start-up or of the round before must go, because the total number is
        // compared below.
        fake::clearCalls();
        fake::clearScripts();
        if (failing < sequence.size()) {
            fake::scriptResult(scripts[failing], E_FAIL);
        }
        EXPECT_EQ(resetDevice(), failing == sequence.size()) << failing;
        // The failing call is itself recorded, so a failure at index 3, the device reset, leaves
        // four calls. The minimum keeps the successful round at 7 rather than 8.
        const std::size_t made = std::min(failing + 1, sequence.size());
        ASSERT_EQ(fake::calls().size(), made) << failing;
        for (std::size_t i = 0; i < made; ++i) {
            // rfind with position 0 tests for a prefix. It is needed because the entry for Reset
            // is followed by its arguments.
            EXPECT_EQ(fake::calls()[i].rfind(sequence[i], 0), 0u)
                << failing << ": " << fake::calls()[i];
        }
    }
}

TEST_F(ResetTest, ResetKeepsThePresentParameters) {
    ASSERT_TRUE(resetDevice());
    const D3DPRESENT_PARAMETERS& p = fake::lastPresentParameters();
    // The width is still 0, so the reset again takes its size from the window.
    EXPECT_EQ(p.BackBufferWidth, 0u);
    EXPECT_EQ(p.Windowed, TRUE);
    EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    // Nothing is recreated: no texture, buffer or effect is made again.
    EXPECT_EQ(fake::callsContaining("Create"), std::vector<std::string>{});
}

} // namespace
