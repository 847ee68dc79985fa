// The DirectInput object and devices of a replay: Acquire, Unacquire and
// GetDeviceState answer what the recorded devices answered, in order; the
// keyboard keeps the last snapshot and applies each read's changed keys.
#include "platform/session/session_journal.h"

#include <cstring>
#include <new>

namespace session {

namespace {

// Snapshots are rebuilt from differences, so reads must be answered in recorded order and none may
// be skipped. The device has no real counterpart and owns nothing but its key table.
class ReplayInputDevice final : public IDirectInputDevice8A {
  public:
    explicit ReplayInputDevice(bool keyboard) : keyboard_(keyboard) {}

    ULONG AddRef() override { return ++references_; }

    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    // The data format and cooperative level are the program's own choices; they
    // are checked as the real devices check them and change nothing here.
    HRESULT SetDataFormat(const DIDATAFORMAT* format) override {
        // The snapshot size ties the format to the device: 256 bytes for the keyboard,
        // sizeof(DIMOUSESTATE) for the mouse. A mouse format given to the keyboard is refused.
        if (format == nullptr || format->dwSize != sizeof(DIDATAFORMAT) ||
            format->dwDataSize != snapshotSize()) {
            return DIERR_INVALIDPARAM;
        }
        return DI_OK;
    }

    HRESULT SetCooperativeLevel(HWND /*window*/, DWORD /*flags*/) override { return DI_OK; }

    HRESULT Acquire() override {
        return replayedResult(keyboard_ ? EventTag::KeyboardAcquire : EventTag::MouseAcquire);
    }

    HRESULT Unacquire() override {
        return replayedResult(keyboard_ ? EventTag::KeyboardUnacquire : EventTag::MouseUnacquire);
    }

    HRESULT GetDeviceState(DWORD size, void* data) override {
        Event event;
        // Reached when the replay has stopped or the recording has another event here. The read
        // then fails like that of a device that lost its input, and data stays untouched.
        if (!takeReplayed(keyboard_ ? EventTag::KeyboardRead : EventTag::MouseRead, event)) {
            return DIERR_INPUTLOST;
        }
        const HRESULT result = static_cast<HRESULT>(event.result);
        // A recorded failure is returned before the buffer is looked at, so neither data nor the
        // key table changes.
        if (result != DI_OK) {
            return result;
        }
        if (data == nullptr || size != snapshotSize()) {
            return DIERR_INVALIDPARAM; // the recorded call had the right size: it succeeded
        }
        if (keyboard_) {
            // Pairs hold the scan code, then its new byte: 30, 128, 31, 0 with a count of 2 sets
            // key 30 to 128 and key 31 to 0, and the other keys keep their values. A scan code is
            // one byte, so it cannot index past the 256 entries.
            for (int i = 0; i < event.keyChangeCount; ++i) {
                keys_[event.keyChanges[2 * i]] = event.keyChanges[2 * i + 1];
            }
            std::memcpy(data, keys_, sizeof keys_);
        } else {
            DIMOUSESTATE state;
            state.lX = event.mouse[0];
            state.lY = event.mouse[1];
            state.lZ = event.mouse[2];
            std::memcpy(state.rgbButtons, event.buttons, 4);
            std::memcpy(data, &state, sizeof state);
        }
        return DI_OK;
    }

  private:
    DWORD snapshotSize() const { return keyboard_ ? keyboardKeys : sizeof(DIMOUSESTATE); }

    static HRESULT replayedResult(EventTag tag) {
        Event event;
        // DI_NOEFFECT is a success code in DirectInput, so an Unacquire during shutdown, after the
        // replay has ended, does not look like an error.
        if (!takeReplayed(tag, event)) {
            return DI_NOEFFECT;
        }
        return static_cast<HRESULT>(event.result);
    }

    bool keyboard_;
    ULONG references_ = 1;
    // Starts with no key down, the state the first recorded changes are applied to, and must
    // persist between reads.
    BYTE keys_[keyboardKeys] = {};
};

// The devices it creates keep no pointer back to it, so it and they can be released in either
// order.
class ReplayDirectInput final : public IDirectInput8A {
  public:
    ULONG AddRef() override { return ++references_; }

    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT CreateDevice(const GUID& guid, IDirectInputDevice8A** device,
                         IUnknown* outer) override {
        if (device == nullptr) {
            return DIERR_INVALIDPARAM;
        }
        *device = nullptr;
        if (outer != nullptr) {
            return DIERR_NOAGGREGATION;
        }
        // A replay can answer for the system keyboard and mouse alone; other devices have no
        // events in the file. The caller's pointer is already null at this point.
        if (!(guid == GUID_SysKeyboard) && !(guid == GUID_SysMouse)) {
            return DIERR_DEVICENOTREG;
        }
        *device = new (std::nothrow) ReplayInputDevice(guid == GUID_SysKeyboard);
        return *device != nullptr ? DI_OK : E_OUTOFMEMORY;
    }

  private:
    ULONG references_ = 1;
};

} // namespace

IDirectInput8A* createReplayDirectInput() {
    // The caller owns the one initial reference, or gets null when memory runs out.
    return new (std::nothrow) ReplayDirectInput();
}

} // namespace session
