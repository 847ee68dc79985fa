#include "platform/sdl/dinput_device.h"

#include "platform/sdl/dinput_scancodes.h"
#include "platform/sdl/key_changes.h"
#include "platform/sdl/window_record.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

constexpr float wheelCountsPerNotch = 120.0f;

LONG clampToLong(long long v) {
    return static_cast<LONG>(std::clamp<long long>(v, std::numeric_limits<LONG>::min(),
                                                   std::numeric_limits<LONG>::max()));
}

bool videoRunning() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

class SdlInputDevice;

// One mouse button between SDL's events and the reads. Every change of state
// that SDL reports between two reads is shown, one change per read, in order:
// a press that came and went between two reads shows as down in the next read
// and up in the one after, and a release followed by a new press shows as up
// and then down. So every press reads as a fresh one exactly once, however
// slow the frames. With no changes waiting a read is SDL's state: a held
// button reads as down throughout.
struct PressTrack {
    static constexpr int capacity = 8;
    Uint8 states = 0;   // the waiting states, oldest in bit 0 (1: down)
    Uint8 count = 0;    // how many are waiting
    bool shown = false; // what the last read showed

    void saw(bool down) {
        const bool last = count > 0 ? ((states >> (count - 1)) & 1) != 0 : shown;
        if (down == last) {
            return; // no change
        }
        if (count == capacity) {
            states = static_cast<Uint8>(states >> 2); // drop the oldest press and release
            count -= 2;
        }
        states = static_cast<Uint8>(states | (down ? 1u << count : 0u));
        ++count;
    }

    bool read(bool downNow) {
        bool down = downNow;
        if (count > 0) {
            down = (states & 1) != 0;
            states = static_cast<Uint8>(states >> 1);
            --count;
        }
        shown = down;
        return down;
    }
};

// Every live device, so that events reach them; a device registers on creation.
constexpr int maxDevices = 16;
SdlInputDevice* liveDevices[maxDevices] = {};

class SdlInputDevice final : public IDirectInputDevice8A {
  public:
    explicit SdlInputDevice(InputDeviceKind kind) : kind_(kind) {}

    ULONG AddRef() override { return ++references_; }

    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            Unacquire();
            unregister();
            delete this;
        }
        return left;
    }

    HRESULT SetDataFormat(const DIDATAFORMAT* format) override {
        if (format == nullptr || format->dwSize != sizeof(DIDATAFORMAT)) {
            return DIERR_INVALIDPARAM;
        }
        if (acquired_) {
            return DIERR_ACQUIRED;
        }
        if (format->dwDataSize != snapshotSize()) {
            return DIERR_INVALIDPARAM;
        }
        formatSet_ = true;
        return DI_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
        if (acquired_) {
            return DIERR_ACQUIRED;
        }
        const bool exclusive = (flags & DISCL_EXCLUSIVE) != 0;
        const bool foreground = (flags & DISCL_FOREGROUND) != 0;
        if (exclusive == ((flags & DISCL_NONEXCLUSIVE) != 0) ||
            foreground == ((flags & DISCL_BACKGROUND) != 0) ||
            (flags &
             ~(DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND)) != 0) {
            return DIERR_INVALIDPARAM;
        }
        if (kind_ == InputDeviceKind::Keyboard && exclusive && !foreground) {
            return E_NOTIMPL; // a keyboard cannot be taken from the whole desktop
        }
        Uint32 windowId = 0;
        if (window != nullptr && window->sdlWindow != nullptr) {
            windowId = SDL_GetWindowID(window->sdlWindow);
        }
        if ((exclusive || foreground) && windowId == 0) {
            return DIERR_INVALIDPARAM;
        }
        windowId_ = windowId;
        exclusive_ = exclusive;
        foreground_ = foreground;
        return DI_OK;
    }

    HRESULT Acquire() override {
        if (!formatSet_) {
            return DIERR_INVALIDPARAM;
        }
        if (acquired_) {
            return DI_NOEFFECT;
        }
        if (!videoRunning()) {
            return DIERR_NOTINITIALIZED;
        }
        if (foreground_ && !windowHasFocus()) {
            return DIERR_OTHERAPPHASPRIO;
        }
        if (holdsMouseExclusively() && anotherExclusiveMouseAcquired()) {
            return DIERR_OTHERAPPHASPRIO;
        }
        acquired_ = true;
        lost_ = false;
        pendingX_ = pendingY_ = 0;
        pendingWheel_ = 0.0f;
        if (holdsMouseExclusively()) {
            SDL_SetRelativeMouseMode(SDL_TRUE);
        }
        return DI_OK;
    }

    HRESULT Unacquire() override {
        lost_ = false;
        if (!acquired_) {
            return DI_NOEFFECT;
        }
        stopAcquisition();
        return DI_OK;
    }

    HRESULT GetDeviceState(DWORD size, void* data) override {
        if (data == nullptr || !formatSet_ || size != snapshotSize()) {
            return DIERR_INVALIDPARAM;
        }
        if (acquired_ && foreground_ && !windowHasFocus()) {
            loseFocus(); // the focus went without an event reaching us (window gone, video shut)
        }
        if (!acquired_) {
            return lost_ ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
        }
        if (kind_ == InputDeviceKind::Keyboard) {
            readKeyboard(static_cast<BYTE*>(data));
        } else {
            readMouse(static_cast<DIMOUSESTATE*>(data));
        }
        return DI_OK;
    }

    // Event hooks ------------------------------------------------------------

    void focusLost(Uint32 windowId) {
        if (acquired_ && foreground_ && windowId == windowId_) {
            loseFocus();
        }
    }

    void motion(Sint32 dx, Sint32 dy) {
        if (acquired_ && kind_ == InputDeviceKind::Mouse) {
            pendingX_ += dx;
            pendingY_ += dy;
        }
    }

    // Key and button events between reads (see KeyChangeQueue, PressTrack). Kept too when the
    // focus took the device away and has come back, before the next poll
    // acquires it again: a key pressed right after the window got its focus
    // back is not lost.
    bool recordsPresses() const { return acquired_ || (lost_ && windowHasFocus()); }

    void keyEvent(SDL_Scancode code, bool down) {
        if (recordsPresses() && kind_ == InputDeviceKind::Keyboard && code >= 0 &&
            code < SDL_NUM_SCANCODES) {
            keys_.saw(code, down);
        }
    }

    void buttonEvent(Uint8 button, bool down) {
        if (recordsPresses() && kind_ == InputDeviceKind::Mouse && button >= 1 &&
            button < std::size(buttonTracks_)) {
            buttonTracks_[button].saw(down);
        }
    }

    void wheel(float notches) {
        if (acquired_ && kind_ == InputDeviceKind::Mouse) {
            pendingWheel_ += notches * wheelCountsPerNotch;
        }
    }

    bool registerSelf() {
        for (SdlInputDevice*& slot : liveDevices) {
            if (slot == nullptr) {
                slot = this;
                return true;
            }
        }
        return false;
    }

    bool isAcquiredExclusiveMouse() const { return acquired_ && holdsMouseExclusively(); }

  private:
    DWORD snapshotSize() const {
        return kind_ == InputDeviceKind::Keyboard ? 256u : sizeof(DIMOUSESTATE);
    }

    bool holdsMouseExclusively() const { return kind_ == InputDeviceKind::Mouse && exclusive_; }

    bool anotherExclusiveMouseAcquired() const {
        return std::any_of(std::begin(liveDevices), std::end(liveDevices),
                           [this](const SdlInputDevice* d) {
                               return d != nullptr && d != this && d->isAcquiredExclusiveMouse();
                           });
    }

    bool windowHasFocus() const {
        if (!videoRunning()) {
            return false;
        }
        SDL_Window* window = SDL_GetWindowFromID(windowId_);
        return window != nullptr && SDL_GetKeyboardFocus() == window;
    }

    void loseFocus() {
        stopAcquisition();
        lost_ = true;
    }

    void stopAcquisition() {
        acquired_ = false;
        keys_.clear();
        std::fill(std::begin(buttonTracks_), std::end(buttonTracks_), PressTrack{});
        if (holdsMouseExclusively() && videoRunning()) {
            SDL_SetRelativeMouseMode(SDL_FALSE);
        }
    }

    // SDL's key state, with the changes since the last read (see KeyChangeQueue).
    void readKeyboard(BYTE* keys) {
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        fillKeyboardSnapshot(keys_.read(state, count), SDL_NUM_SCANCODES, keys);
    }

    void readMouse(DIMOUSESTATE* out) {
        const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
        out->lX = clampToLong(pendingX_);
        out->lY = clampToLong(pendingY_);
        const float wholeCounts =
            pendingWheel_ >= 0.0f ? SDL_floorf(pendingWheel_) : SDL_ceilf(pendingWheel_);
        out->lZ = clampToLong(static_cast<long long>(wholeCounts));
        pendingWheel_ -= wholeCounts; // a fraction of a count waits for the next read
        pendingX_ = pendingY_ = 0;
        // Button order of the device's record: left, right, middle, first extra.
        const Uint8 sdlButtons[4] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE,
                                     SDL_BUTTON_X1};
        for (int i = 0; i < 4; ++i) {
            const Uint8 button = sdlButtons[i];
            const bool downNow = (buttons & SDL_BUTTON(button)) != 0;
            out->rgbButtons[i] = buttonTracks_[button].read(downNow) ? 0x80 : 0x00;
        }
    }

    void unregister() {
        for (SdlInputDevice*& slot : liveDevices) {
            if (slot == this) {
                slot = nullptr;
            }
        }
    }

    InputDeviceKind kind_;
    ULONG references_ = 1;
    bool formatSet_ = false;
    bool exclusive_ = false;
    bool foreground_ = false; // no cooperative level set: shared, in the background
    Uint32 windowId_ = 0;     // SDL window id; looked up each time, so a closed window is noticed
    bool acquired_ = false;
    bool lost_ = false; // the focus took the device away; reads report DIERR_INPUTLOST
    long long pendingX_ = 0;
    long long pendingY_ = 0;
    float pendingWheel_ = 0.0f;
    KeyChangeQueue keys_;                             // keyboard
    PressTrack buttonTracks_[SDL_BUTTON_X2 + 1] = {}; // mouse, by SDL button number
};

template <typename Action> void forEachDevice(Action action) {
    for (SdlInputDevice* device : liveDevices) {
        if (device != nullptr) {
            action(*device);
        }
    }
}

} // namespace

IDirectInputDevice8A* createSdlInputDevice(InputDeviceKind kind) {
    auto* device = new SdlInputDevice(kind);
    if (!device->registerSelf()) {
        delete device;
        return nullptr;
    }
    return device;
}

void dinputObserveFocusLost(Uint32 windowId) {
    forEachDevice([windowId](SdlInputDevice& d) { d.focusLost(windowId); });
}

void dinputObserveMotion(Sint32 dx, Sint32 dy) {
    forEachDevice([dx, dy](SdlInputDevice& d) { d.motion(dx, dy); });
}

void dinputObserveKey(SDL_Scancode code, bool down) {
    forEachDevice([code, down](SdlInputDevice& d) { d.keyEvent(code, down); });
}

void dinputObserveButton(Uint8 button, bool down) {
    forEachDevice([button, down](SdlInputDevice& d) { d.buttonEvent(button, down); });
}

void dinputObserveWheel(float notches) {
    forEachDevice([notches](SdlInputDevice& d) { d.wheel(notches); });
}
