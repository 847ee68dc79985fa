#include "platform/sdl/dinput_device.h"

#include "platform/sdl/dinput_scancodes.h"
#include "platform/sdl/window_record.h"

#include <algorithm>
#include <cstring>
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
        std::memset(pressedKeys_, 0, sizeof pressedKeys_);
        pressedButtons_ = 0;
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

    // A press is kept until the next read, so that a key or button released
    // again before that read still shows as down in it, once.
    void keyPressed(SDL_Scancode code) {
        if (acquired_ && kind_ == InputDeviceKind::Keyboard && code >= 0 &&
            code < SDL_NUM_SCANCODES) {
            pressedKeys_[code] = 1;
        }
    }

    void buttonPressed(Uint8 button) {
        if (acquired_ && kind_ == InputDeviceKind::Mouse && button >= 1 && button <= 32) {
            pressedButtons_ |= SDL_BUTTON(button);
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
        if (holdsMouseExclusively() && videoRunning()) {
            SDL_SetRelativeMouseMode(SDL_FALSE);
        }
    }

    // SDL's key state now, with every key pressed since the last read.
    void readKeyboard(BYTE* keys) {
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        const int known = std::min(count, static_cast<int>(SDL_NUM_SCANCODES));
        for (int code = 0; code < known; ++code) {
            pressedKeys_[code] |= state[code];
        }
        fillKeyboardSnapshot(pressedKeys_, known, keys);
        std::memset(pressedKeys_, 0, sizeof pressedKeys_);
    }

    void readMouse(DIMOUSESTATE* out) {
        const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr) | pressedButtons_;
        pressedButtons_ = 0;
        out->lX = clampToLong(pendingX_);
        out->lY = clampToLong(pendingY_);
        const float wholeCounts =
            pendingWheel_ >= 0.0f ? SDL_floorf(pendingWheel_) : SDL_ceilf(pendingWheel_);
        out->lZ = clampToLong(static_cast<long long>(wholeCounts));
        pendingWheel_ -= wholeCounts; // a fraction of a count waits for the next read
        pendingX_ = pendingY_ = 0;
        const Uint32 masks[4] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK,
                                 SDL_BUTTON_X1MASK};
        for (int i = 0; i < 4; ++i) {
            out->rgbButtons[i] = (buttons & masks[i]) != 0 ? 0x80 : 0x00;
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
    Uint8 pressedKeys_[SDL_NUM_SCANCODES] = {}; // keyboard: pressed since the last read
    Uint32 pressedButtons_ = 0;                 // mouse: SDL button masks pressed since then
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

void dinputObserveKeyDown(SDL_Scancode code) {
    forEachDevice([code](SdlInputDevice& d) { d.keyPressed(code); });
}

void dinputObserveButtonDown(Uint8 button) {
    forEachDevice([button](SdlInputDevice& d) { d.buttonPressed(button); });
}

void dinputObserveWheel(float notches) {
    forEachDevice([notches](SdlInputDevice& d) { d.wheel(notches); });
}
