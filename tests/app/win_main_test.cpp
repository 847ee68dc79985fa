// The entry point on the recording fakes: what happens when the class, the
// window or the start-up fails, and a whole run from the shown window through
// frames and the exit key to the shut-down, including the device-reset branch.
#include "app/exit_codes.h"
#include "app/win_main.h"
#include "input/keyboard.h"
#include "platform/fake/fake_dinput.h"
#include "tests/render/render_fixture.h"

namespace {

class WinMainTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fake::resetGraphics();
        fake::resetWindows();
        fake::resetSystem();
        fake::clearScripts();
        fake_input::reset();
        rendertest::resetProgramState();
        fake::graphicsState().meshes[rendertest::shipPath] = rendertest::smallShip();
        fake::systemState().counterStep = 1000; // 1 ms per counter read at 1 MHz
        // The keyboard outlives each test: one read with every key up makes
        // the Escape of the next run a fresh press.
        Keyboard::instance().poll();
        fake::clearCalls();
    }
    void TearDown() override {
        EXPECT_EQ(fake::liveObjects(), std::vector<std::string>{});
        EXPECT_EQ(fake::misuse(), std::vector<std::string>{});
        fake::resetWindows();
        fake::clearScripts();
    }
    static int run() {
        char commandLine[] = "";
        return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
    }
    // Holds Escape down from the first keyboard read on: the first frame exits.
    static void pressEscape() { fake_input::script().keyboard.keys[DIK_ESCAPE] = 0x80; }
    // Asserts that the lines appear in this order, each after the one before.
    static void expectInOrder(const std::vector<std::string>& lines) {
        int at = 0;
        for (const std::string& line : lines) {
            const int found = fake::findCall(line, at);
            ASSERT_GE(found, 0) << "missing, or out of order: " << line;
            at = found + 1;
        }
    }
};

TEST_F(WinMainTest, StopsAtOnceWhenTheClassCannotBeRegistered) {
    fake::scriptResult("RegisterClassExA", E_FAIL);
    EXPECT_EQ(run(), exitFailure);
    EXPECT_EQ(fake::findCall("CreateWindowExA"), -1);
    EXPECT_EQ(fake::findCall("MessageBoxA"), -1);
}

TEST_F(WinMainTest, StopsSilentlyWhenTheWindowCannotBeCreated) {
    fake::scriptResult("CreateWindowExA", E_FAIL);
    EXPECT_EQ(run(), exitFailure);
    EXPECT_EQ(fake::findCall("MessageBoxA"), -1);
    EXPECT_EQ(fake::findCall("GetProcessAffinityMask"), -1);
    EXPECT_EQ(fake::findCall("Direct3DCreate9"), -1);
}

TEST_F(WinMainTest, FailedStartUpNeverShowsTheWindowAndFails) {
    fake::graphicsState().meshes.clear(); // the model file is missing
    EXPECT_EQ(run(), exitFailure);
    expectInOrder({"RegisterClassExA(\"D3D9WindowClass\", 0x23)", "CreateWindowExA(", "MoveWindow(",
                   "GetProcessAffinityMask()", "SetThreadAffinityMask(0x2)", "Direct3DCreate9(32)",
                   "MessageBoxA(null, \"Application initialization failed!\\n\\nFailed to load "
                   "bigship1.x.\", \"Error\", 0x10)",
                   "font.Release()", "device.Release()", "direct3D.Release()",
                   "UnregisterClassA(\"D3D9WindowClass\")"});
    EXPECT_EQ(fake::findCall("ShowWindow"), -1);
    EXPECT_EQ(fake::findCall("PeekMessageA"), -1);
}

TEST_F(WinMainTest, DeviceFailureHasItsOwnBox) {
    fake::graphicsState().direct3DAvailable = false;
    EXPECT_EQ(run(), exitFailure);
    EXPECT_EQ(fake::windowState().lastMessageBoxText, "Direct3D initialization failed!");
    EXPECT_EQ(fake::findCall("ShowWindow"), -1);
    EXPECT_GE(fake::findCall("UnregisterClassA(\"D3D9WindowClass\")"), 0);
}

TEST_F(WinMainTest, RunsAFrameThenTheExitKeyClosesAndShutsDown) {
    pressEscape();
    EXPECT_EQ(run(), 0);
    expectInOrder({"ShowWindow(SW_SHOWDEFAULT)",
                   "-> windowProc(WM_ACTIVATE, 1, 0)",
                   "UpdateWindow()",
                   "PeekMessageA()",
                   "keyboard.GetDeviceState(256)",
                   "mouse.GetDeviceState(",
                   "PostMessageA(WM_CLOSE, 0, 0)",
                   "device.TestCooperativeLevel()",
                   "device.BeginScene()",
                   "device.Present(",
                   "PeekMessageA()",
                   "DispatchMessageA(WM_CLOSE, 0, 0)",
                   "DefWindowProcA(WM_CLOSE, 0, 0)",
                   "DestroyWindow()",
                   "-> windowProc(WM_DESTROY, 0, 0)",
                   "PostQuitMessage(0)",
                   "PeekMessageA()",
                   "hull.Release()",
                   "direct3D.Release()",
                   "UnregisterClassA(\"D3D9WindowClass\")"});
    EXPECT_EQ(fake::callsContaining("device.Present(").size(), 1u) << "one frame, then the quit";
}

// Each way start-up can fail ends the run with the failure code, before the
// window is shown; a run that gets through ends with success.
TEST_F(WinMainTest, EveryStartUpFailureExitsWithTheFailureCode) {
    enum class Failure { None, ClassRegistration, WindowCreation, Device, Font, Model, Effect };
    struct Case {
        const char* name;
        Failure failure;
        int exitCode;
    };
    // clang-format off
    const Case cases[] = {
        {"nothing fails", Failure::None, exitSuccess},
        {"the class is not registered", Failure::ClassRegistration, exitFailure},
        {"the window is not created", Failure::WindowCreation, exitFailure},
        {"no device", Failure::Device, exitFailure},
        {"no font", Failure::Font, exitFailure},
        {"the model file is missing", Failure::Model, exitFailure},
        {"the floor effect is missing", Failure::Effect, exitFailure},
    };
    // clang-format on
    for (const Case& c : cases) {
        SetUp();
        switch (c.failure) {
        case Failure::None:
            pressEscape();
            break;
        case Failure::ClassRegistration:
            fake::scriptResult("RegisterClassExA", E_FAIL);
            break;
        case Failure::WindowCreation:
            fake::scriptResult("CreateWindowExA", E_FAIL);
            break;
        case Failure::Device:
            fake::graphicsState().direct3DAvailable = false;
            break;
        case Failure::Font:
            fake::scriptResult("D3DXCreateFontA", E_FAIL);
            break;
        case Failure::Model:
            fake::graphicsState().meshes.clear();
            break;
        case Failure::Effect:
            fake::graphicsState().missingFiles.insert(rendertest::floorEffectPath);
            break;
        }
        EXPECT_EQ(run(), c.exitCode) << c.name;
        EXPECT_EQ(fake::findCall("ShowWindow") >= 0, c.failure == Failure::None) << c.name;
        TearDown();
    }
}

// A second run in the same process starts its session afresh, as the real
// platform does: its loop draws its frame instead of ending at once because
// the first run's session has ended.
TEST_F(WinMainTest, ASecondRunInTheSameProcessRunsItsLoop) {
    for (int runNumber = 1; runNumber <= 2; ++runNumber) {
        SetUp();
        pressEscape();
        EXPECT_EQ(run(), exitSuccess) << "run " << runNumber;
        EXPECT_EQ(fake::callsContaining("device.Present(").size(), 1u)
            << "run " << runNumber << " drew no frame";
        EXPECT_GE(fake::findCall("PostQuitMessage(0)"), 0) << "run " << runNumber;
        TearDown();
    }
}

TEST_F(WinMainTest, FailedResetDrawsNothingOnThatPass) {
    pressEscape();
    fake::graphicsState().cooperativeLevel = D3DERR_DEVICENOTRESET;
    fake::scriptResult("device.Reset", D3DERR_DEVICELOST);
    EXPECT_EQ(run(), 0);
    expectInOrder({"device.TestCooperativeLevel()", "device.Reset(", "DispatchMessageA(WM_CLOSE"});
    EXPECT_EQ(fake::findCall("device.Present("), -1);
    EXPECT_EQ(fake::findCall("device.BeginScene("), -1);
}

TEST_F(WinMainTest, SuccessfulResetDrawsOnTheSamePass) {
    pressEscape();
    fake::graphicsState().cooperativeLevel = D3DERR_DEVICENOTRESET;
    EXPECT_EQ(run(), 0);
    expectInOrder({"device.TestCooperativeLevel()", "device.Reset(", "device.Present(",
                   "DispatchMessageA(WM_CLOSE"});
}

TEST_F(WinMainTest, LostDeviceStillUpdatesAndDraws) {
    pressEscape();
    fake::graphicsState().cooperativeLevel = D3DERR_DEVICELOST;
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(fake::findCall("device.Reset("), -1);
    EXPECT_GE(fake::findCall("device.Present("), 0);
}

} // namespace
