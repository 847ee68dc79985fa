// The SDL keyboard and mouse devices on a private X server, driven by real X
// input (xdotool): key state, relative motion, wheel, buttons, and the
// foreground rules when the focus moves to another window and back. The
// server is the test's own, so no other test's windows take the focus.
#include "platform/dinput.h"
#include "platform/sdl/input_events.h"
#include "platform/sdl/window_record.h"
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Hands every queued event to the input layer, as the window layer's pump does.
void pumpEvents() {
    // SDL_PollEvent also collects new input from the system, so SDL's own keyboard and focus state
    // moves on here too, not just the input layer's.
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        inputObserveEvent(event);
    }
}

// Pumps until done() holds; false when it still does not after about five seconds.
template <typename Done> bool pumpUntil(Done done) {
    // 500 tries with a 10 ms pause make the five seconds. done() runs after each pump and may run
    // many times, so a condition that reads a device uses up input on each try; readMouseUntil
    // adds up its reads for that reason.
    for (int attempt = 0; attempt < 500; ++attempt) {
        pumpEvents();
        if (done()) {
            return true;
        }
        SDL_Delay(10);
    }
    return false;
}

// Pumps until an event of this type has been handed over; false after about
// five seconds without one.
bool pumpUntilEvent(Uint32 type) {
    for (int attempt = 0; attempt < 500; ++attempt) {
        SDL_Event event;
        bool seen = false;
        while (SDL_PollEvent(&event)) {
            inputObserveEvent(event);
            // The loop goes on after a match and empties the queue, so events that came along with
            // the awaited one are handed over as well. Events pumped before this call do not
            // count.
            seen = seen || event.type == type;
        }
        if (seen) {
            return true;
        }
        SDL_Delay(10);
    }
    return false;
}

// Hands over whatever arrives within the given time.
void pumpFor(int milliseconds) {
    const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(milliseconds);
    while (SDL_GetTicks64() < end) {
        pumpEvents();
        SDL_Delay(5);
    }
}

// system() waits for xdotool to exit, but the events it caused still have to be pumped before a
// device can show them. A failed ASSERT leaves only this function; the calling test carries on.
void xdotool(const std::string& arguments) {
    const std::string command = "xdotool " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// This needs SDL video not to be running yet, so it stands ahead of the fixture whose suite setup
// starts it. The first assertion stops the test if that order changes.
TEST(SdlDirectInputBeforeVideo, CreationFailsUntilTheWindowLayerStartsVideo) {
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    // A non-null start value lets the last check prove that a failed creation clears the pointer.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr),
              DIERR_NOTINITIALIZED);
    EXPECT_EQ(out, nullptr);
}

// The screen and the two windows are static and serve the whole suite, while each test gets its
// own DirectInput object and devices. Tests therefore inherit window focus and queued events from
// the one before, which SetUp and TearDown have to put right.
class SdlDirectInputTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        screen = std::make_unique<e2e::VirtualScreen>(1024, 768);
        // Without a server SDL is left unstarted, and SetUp then skips each test.
        if (!screen->ok()) {
            return;
        }
        // SDL and xdotool both follow DISPLAY.
        setenv("DISPLAY", screen->display().c_str(), 1);
        // DISPLAY has to be set before this call, because SDL connects to the X server here.
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // The devices are tied to this window; the other one exists to take the focus away. At x
        // 50 to 370 and 500 to 700 they do not overlap.
        record.sdlWindow = SDL_CreateWindow("dinput test", 50, 50, 320, 240, SDL_WINDOW_SHOWN);
        other.sdlWindow = SDL_CreateWindow("other", 500, 50, 200, 200, SDL_WINDOW_SHOWN);
        ASSERT_NE(record.sdlWindow, nullptr) << SDL_GetError();
        ASSERT_NE(other.sdlWindow, nullptr) << SDL_GetError();
    }

    static void TearDownTestSuite() {
        // Video is not running when no server could be started. Otherwise SDL closes its windows
        // and its connection first, and only then is the screen let go.
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
            SDL_DestroyWindow(other.sdlWindow);
            SDL_DestroyWindow(record.sdlWindow);
            SDL_Quit();
        }
        screen.reset();
    }

    void SetUp() override {
        if (!screen->ok()) {
            GTEST_SKIP() << "no private X server (Xvfb) could be started";
        }
        // A foreground device can be acquired only while its window has the focus, and an earlier
        // test may have left it on the other window.
        focus(record);
        void* out = nullptr;
        ASSERT_EQ(
            DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr),
            DI_OK);
        directInput_ = static_cast<IDirectInput8A*>(out);
    }

    void TearDown() override {
        // This also runs after a skipped or failed SetUp and for tests that made just one device,
        // hence the null checks. Devices go before the object that created them, and the last pump
        // keeps leftover events from reaching the next test.
        for (IDirectInputDevice8A* device : {keyboard_, mouse_}) {
            if (device != nullptr) {
                device->Release();
            }
        }
        if (directInput_ != nullptr) {
            directInput_->Release();
        }
        pumpEvents();
    }

    static void focus(WindowRecord& window) {
        SDL_RaiseWindow(window.sdlWindow);
        SDL_SetWindowInputFocus(window.sdlWindow);
        // The focus change arrives as an event some time after the request, so the caller must not
        // go on until SDL reports it.
        ASSERT_TRUE(pumpUntil([&] { return SDL_GetKeyboardFocus() == window.sdlWindow; }))
            << "the window did not get the keyboard focus";
    }

    // Brings a device to the point where Acquire can succeed, but does not acquire it. The caller
    // owns the reference: TearDown releases keyboard_ and mouse_, and any other device must be
    // released by the test.
    IDirectInputDevice8A* makeDevice(const GUID& guid, const DIDATAFORMAT& format, DWORD flags) {
        IDirectInputDevice8A* device = nullptr;
        EXPECT_EQ(directInput_->CreateDevice(guid, &device, nullptr), DI_OK);
        EXPECT_EQ(device->SetDataFormat(&format), DI_OK);
        EXPECT_EQ(device->SetCooperativeLevel(&record, flags), DI_OK);
        return device;
    }

    void makeKeyboard() {
        keyboard_ =
            makeDevice(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    }
    void makeMouse() {
        mouse_ = makeDevice(GUID_SysMouse, c_dfDIMouse, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    }

    // Each call is a real device read and can use up a recorded press or release, so two calls in
    // a row may give different answers. The number and order of calls matter in the tests.
    BYTE keyByte(BYTE code) {
        BYTE keys[256];
        EXPECT_EQ(keyboard_->GetDeviceState(sizeof keys, keys), DI_OK);
        return keys[code];
    }

    // Sums mouse reads until the wanted motion arrived (or gives up), so that
    // motion split over several events and reads still adds up.
    DIMOUSESTATE readMouseUntil(bool (*done)(const DIMOUSESTATE&)) {
        DIMOUSESTATE total{};
        pumpUntil([&] {
            DIMOUSESTATE state{};
            EXPECT_EQ(mouse_->GetDeviceState(sizeof state, &state), DI_OK);
            // The axes report motion since the last read and must be added up. Buttons report a
            // state, so the latest read replaces the one before.
            total.lX += state.lX;
            total.lY += state.lY;
            total.lZ += state.lZ;
            for (int i = 0; i < 4; ++i) {
                total.rgbButtons[i] = state.rgbButtons[i];
            }
            return done(total);
        });
        // The total is returned after a timeout too, and the caller's own check then shows how far
        // it got.
        return total;
    }

    static inline std::unique_ptr<e2e::VirtualScreen> screen;
    static inline WindowRecord record;
    static inline WindowRecord other;
    IDirectInput8A* directInput_ = nullptr;
    IDirectInputDevice8A* keyboard_ = nullptr;
    IDirectInputDevice8A* mouse_ = nullptr;
};

// Takes one keyboard through its states in order: no format, format set, window set, acquired,
// released. Each refusal is checked while the device is in the state that causes it, so moving a
// line changes what it tests.
TEST_F(SdlDirectInputTest, RefusesWhatItCannotDo) {
    void* out = nullptr;
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8A, &out, nullptr),
              DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, GUID_SysMouse, &out, nullptr),
              DIERR_NOINTERFACE);
    // Any non-null outer object asks for COM aggregation, so directInput_ serves here merely as a
    // pointer that is not null.
    EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out,
                                 reinterpret_cast<IUnknown*>(directInput_)),
              DIERR_NOAGGREGATION);
    EXPECT_EQ(
        DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, nullptr, nullptr),
        DIERR_INVALIDPARAM);
    EXPECT_EQ(out, nullptr);

    IDirectInputDevice8A* device = reinterpret_cast<IDirectInputDevice8A*>(1);
    EXPECT_EQ(directInput_->CreateDevice(IID_IDirectInput8A, &device, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(device, nullptr);

    // Keeping the device in keyboard_ lets TearDown release it even if the test stops early.
    ASSERT_EQ(directInput_->CreateDevice(GUID_SysKeyboard, &keyboard_, nullptr), DI_OK);
    BYTE keys[256];
    EXPECT_EQ(keyboard_->Acquire(), DIERR_INVALIDPARAM) << "no data format yet";
    EXPECT_EQ(keyboard_->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard_->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    // A level needs one flag from each pair, exclusive or nonexclusive and foreground or
    // background. This call lacks the second pair, and the next names both flags of the first.
    EXPECT_EQ(keyboard_->SetCooperativeLevel(&record, DISCL_NONEXCLUSIVE), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard_->SetCooperativeLevel(&record, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE |
                                                          DISCL_FOREGROUND),
              DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard_->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND),
              DIERR_INVALIDPARAM)
        << "a foreground device needs a window";
    EXPECT_EQ(keyboard_->SetCooperativeLevel(&record, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND),
              DI_OK);
    EXPECT_EQ(keyboard_->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard_->Acquire(), DI_OK);
    // DI_NOEFFECT is a success code: the device was already in the wanted state.
    EXPECT_EQ(keyboard_->Acquire(), DI_NOEFFECT);
    EXPECT_EQ(keyboard_->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
    // The keyboard format fills 256 bytes, so a buffer of 16 is refused.
    EXPECT_EQ(keyboard_->GetDeviceState(16, keys), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard_->GetDeviceState(sizeof keys, nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard_->Unacquire(), DI_OK);
    EXPECT_EQ(keyboard_->Unacquire(), DI_NOEFFECT);
    EXPECT_EQ(keyboard_->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
}

TEST_F(SdlDirectInputTest, KeyboardBytesFollowRealKeyPresses) {
    makeKeyboard();
    ASSERT_EQ(keyboard_->Acquire(), DI_OK);
    EXPECT_EQ(keyByte(DIK_W), 0x00);

    xdotool("keydown w keydown Left");
    // The keys stay down while this polls, so repeated reads keep giving 0x80 and both can be seen
    // down in one try.
    EXPECT_TRUE(pumpUntil([&] { return keyByte(DIK_W) == 0x80 && keyByte(DIK_LEFT) == 0x80; }));
    EXPECT_EQ(keyByte(DIK_S), 0x00);
    xdotool("keyup w keyup Left");
    EXPECT_TRUE(pumpUntil([&] { return keyByte(DIK_W) == 0x00 && keyByte(DIK_LEFT) == 0x00; }));

    xdotool("keydown Escape");
    EXPECT_TRUE(pumpUntil([&] { return keyByte(DIK_ESCAPE) == 0x80; }));
    xdotool("keyup Escape");
    EXPECT_TRUE(pumpUntil([&] { return keyByte(DIK_ESCAPE) == 0x00; }));
}

TEST_F(SdlDirectInputTest, APressReleasedBeforeTheReadIsDownInThatReadOnce) {
    makeKeyboard();
    makeMouse();
    ASSERT_EQ(keyboard_->Acquire(), DI_OK);
    ASSERT_EQ(mouse_->Acquire(), DI_OK);
    pumpEvents();
    DIMOUSESTATE buttons{};
    // This read clears whatever the mouse gathered before the taps, so the checks below see only
    // the taps.
    ASSERT_EQ(mouse_->GetDeviceState(sizeof buttons, &buttons), DI_OK);
    ASSERT_EQ(keyByte(DIK_H), 0x00);

    struct Tap {
        const char* command;
        // The press comes before the release in the queue, so once the release has been handed
        // over, both have.
        Uint32 release;
    };
    for (const Tap tap : {Tap{"key h", SDL_KEYUP}, Tap{"click 2", SDL_MOUSEBUTTONUP}}) {
        xdotool(tap.command); // down and up with nothing in between
        ASSERT_TRUE(pumpUntilEvent(tap.release)) << tap.command << ": both events arrived";
    }
    EXPECT_EQ(keyByte(DIK_H), 0x80) << "the tap shows in the first read after it";
    EXPECT_EQ(keyByte(DIK_H), 0x00) << "and only in that one";
    ASSERT_EQ(mouse_->GetDeviceState(sizeof buttons, &buttons), DI_OK);
    // Index 2 is the middle button, which X also numbers 2; left is 0 and right is 1.
    EXPECT_EQ(buttons.rgbButtons[2], 0x80);
    ASSERT_EQ(mouse_->GetDeviceState(sizeof buttons, &buttons), DI_OK);
    EXPECT_EQ(buttons.rgbButtons[2], 0x00);

    // A held key reads down on every read, and up once it is let go.
    xdotool("keydown h");
    ASSERT_TRUE(pumpUntilEvent(SDL_KEYDOWN));
    EXPECT_EQ(keyByte(DIK_H), 0x80);
    EXPECT_EQ(keyByte(DIK_H), 0x80);
    // Let go and pressed again between two reads: the release shows first,
    // so the new press is a fresh one in the read after.
    xdotool("keyup h keydown h");
    ASSERT_TRUE(pumpUntilEvent(SDL_KEYDOWN));
    EXPECT_EQ(keyByte(DIK_H), 0x00) << "the release";
    EXPECT_EQ(keyByte(DIK_H), 0x80) << "the new press";
    EXPECT_EQ(keyByte(DIK_H), 0x80) << "still held";
    xdotool("keyup h");
    ASSERT_TRUE(pumpUntilEvent(SDL_KEYUP));
    EXPECT_EQ(keyByte(DIK_H), 0x00);
    // Two taps between two reads: down, up, down, up over four reads.
    xdotool("key h key h");
    ASSERT_TRUE(pumpUntilEvent(SDL_KEYUP));
    pumpFor(100); // the second tap's events too
    // A braced list is evaluated from left to right, so these are four reads in a known order. As
    // function arguments they would have no fixed order.
    const BYTE twoTaps[4] = {keyByte(DIK_H), keyByte(DIK_H), keyByte(DIK_H), keyByte(DIK_H)};
    EXPECT_EQ(twoTaps[0], 0x80);
    EXPECT_EQ(twoTaps[1], 0x00);
    EXPECT_EQ(twoTaps[2], 0x80);
    EXPECT_EQ(twoTaps[3], 0x00);

    // A tap while the device is not acquired is not kept for later.
    ASSERT_EQ(keyboard_->Unacquire(), DI_OK);
    xdotool("key h");
    // The tap has to pass through the input layer before Acquire; if it arrived later, it would
    // count as a new press.
    ASSERT_TRUE(pumpUntilEvent(SDL_KEYUP));
    ASSERT_EQ(keyboard_->Acquire(), DI_OK);
    EXPECT_EQ(keyByte(DIK_H), 0x00);
}

TEST_F(SdlDirectInputTest, MouseReportsRelativeMotionWheelAndButtons) {
    makeMouse();
    ASSERT_EQ(mouse_->Acquire(), DI_OK);
    EXPECT_TRUE(SDL_GetRelativeMouseMode()) << "held exclusively while acquired";
    pumpEvents();
    DIMOUSESTATE state{};
    // This read drops any motion gathered so far, so the sums below start from zero.
    ASSERT_EQ(mouse_->GetDeviceState(sizeof state, &state), DI_OK);

    xdotool("mousemove_relative -- 15 7");
    // The wait ends at or beyond the target, and the exact checks after it catch motion that was
    // counted twice or scaled.
    state = readMouseUntil([](const DIMOUSESTATE& s) { return s.lX >= 15 && s.lY >= 7; });
    EXPECT_EQ(state.lX, 15);
    EXPECT_EQ(state.lY, 7);
    // The double dash ends xdotool's options, so that -4 is taken as a number.
    xdotool("mousemove_relative -- -4 -9");
    state = readMouseUntil([](const DIMOUSESTATE& s) { return s.lX <= -4 && s.lY <= -9; });
    EXPECT_EQ(state.lX, -4);
    EXPECT_EQ(state.lY, -9);

    xdotool("click 4 click 4");
    // X reports the wheel as buttons 4 (up) and 5 (down), so two clicks of button 4 make 2 x 120 =
    // 240.
    state = readMouseUntil([](const DIMOUSESTATE& s) { return s.lZ >= 240; });
    EXPECT_EQ(state.lZ, 240) << "120 per notch away from the user";
    xdotool("click 5");
    state = readMouseUntil([](const DIMOUSESTATE& s) { return s.lZ <= -120; });
    EXPECT_EQ(state.lZ, -120);

    xdotool("mousedown 2");
    state = readMouseUntil([](const DIMOUSESTATE& s) { return s.rgbButtons[2] == 0x80; });
    EXPECT_EQ(state.rgbButtons[2], 0x80);
    EXPECT_EQ(state.rgbButtons[0], 0x00);
    xdotool("mouseup 2");
    // The button reads 0x80 until the release has been pumped, so this waits for the real change.
    state = readMouseUntil([](const DIMOUSESTATE& s) { return s.rgbButtons[2] == 0x00; });
    EXPECT_EQ(state.rgbButtons[2], 0x00);

    EXPECT_EQ(mouse_->Unacquire(), DI_OK);
    EXPECT_FALSE(SDL_GetRelativeMouseMode()) << "released when no longer acquired";
}

TEST_F(SdlDirectInputTest, FocusLossTakesForegroundDevicesAwayUntilReacquired) {
    makeKeyboard();
    makeMouse();
    ASSERT_EQ(keyboard_->Acquire(), DI_OK);
    ASSERT_EQ(mouse_->Acquire(), DI_OK);

    focus(other);
    BYTE keys[256];
    DIMOUSESTATE state{};
    EXPECT_EQ(keyboard_->GetDeviceState(sizeof keys, keys), DIERR_INPUTLOST);
    EXPECT_EQ(mouse_->GetDeviceState(sizeof state, &state), DIERR_INPUTLOST);
    EXPECT_FALSE(SDL_GetRelativeMouseMode()) << "the pointer is given back";
    // Acquire is refused while another window has the focus, and the refusal leaves the device
    // lost rather than merely not acquired, as the read below shows.
    EXPECT_EQ(keyboard_->Acquire(), DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(mouse_->Acquire(), DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(keyboard_->GetDeviceState(sizeof keys, keys), DIERR_INPUTLOST) << "still lost";

    focus(record);
    // A tap right after the focus came back, before the device is acquired
    // again, shows in the first read after that.
    xdotool("key h");
    ASSERT_TRUE(pumpUntilEvent(SDL_KEYUP));
    EXPECT_EQ(keyboard_->GetDeviceState(sizeof keys, keys), DIERR_INPUTLOST)
        << "lost until an Acquire succeeds";
    EXPECT_EQ(keyboard_->Acquire(), DI_OK);
    EXPECT_EQ(mouse_->Acquire(), DI_OK);
    // This read uses up the tap, so the next one finds the key up again.
    EXPECT_EQ(keyByte(DIK_H), 0x80);
    EXPECT_EQ(keyboard_->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[DIK_H], 0x00);
    EXPECT_EQ(mouse_->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_TRUE(SDL_GetRelativeMouseMode());
}

TEST_F(SdlDirectInputTest, ABackgroundDeviceIgnoresTheFocus) {
    // makeKeyboard would ask for a foreground device, so this one is made directly. It can be
    // acquired and read while the other window has the focus.
    keyboard_ = makeDevice(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    focus(other);
    EXPECT_EQ(keyboard_->Acquire(), DI_OK);
    BYTE keys[256];
    EXPECT_EQ(keyboard_->GetDeviceState(sizeof keys, keys), DI_OK);
    focus(record);
}

TEST_F(SdlDirectInputTest, OnlyOneMouseIsHeldExclusively) {
    makeMouse();
    IDirectInputDevice8A* second =
        makeDevice(GUID_SysMouse, c_dfDIMouse, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    EXPECT_EQ(mouse_->Acquire(), DI_OK);
    // The window has the focus here, so the refusal comes from the first mouse holding the
    // pointer.
    EXPECT_EQ(second->Acquire(), DIERR_OTHERAPPHASPRIO);
    // Release returns the count of references left; 0 means this was the last one. TearDown does
    // not know this device, so it has to go here.
    EXPECT_EQ(second->Release(), 0u);
    EXPECT_EQ(mouse_->Release(), 0u);
    // Cleared so that TearDown does not release the same device a second time.
    mouse_ = nullptr;
    EXPECT_FALSE(SDL_GetRelativeMouseMode()) << "releasing an acquired mouse lets it go";
}

} // namespace
