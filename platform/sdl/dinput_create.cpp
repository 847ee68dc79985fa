// DirectInput8Create and the DirectInput object, which only makes devices.
#include "platform/sdl/dinput_device.h"

#include "platform/session/session_journal.h"

#include <new>

namespace {

// DirectInput8Create checks its arguments and then, by session mode, hands out either a replay
// object or this one, backed by SDL. CreateDevice here makes keyboards and mice, and in record
// mode passes each through session::recordingDevice before returning it. The object starts with
// one reference, which belongs to the caller, and deletes itself when the last is released.
class SdlDirectInput final : public IDirectInput8A {
  public:
    ULONG AddRef() override { return ++references_; }

    ULONG Release() override {
        // Kept in a local because the member is gone once the object deletes itself.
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
        InputDeviceKind kind;
        if (guid == GUID_SysKeyboard) {
            kind = InputDeviceKind::Keyboard;
        } else if (guid == GUID_SysMouse) {
            kind = InputDeviceKind::Mouse;
        } else {
            // The caller's pointer is already null here, as on the aggregation failure above.
            return DIERR_DEVICENOTREG;
        }
        *device = createSdlInputDevice(kind);
        if (session::mode() == SessionMode::Record) {
            *device = session::recordingDevice(*device, kind == InputDeviceKind::Keyboard);
        }
        // Outside record mode, null means that every live-device slot is taken.
        return *device != nullptr ? DI_OK : E_OUTOFMEMORY;
    }

  private:
    ULONG references_ = 1;
};

} // namespace

HRESULT DirectInput8Create(HINSTANCE /*instance*/, DWORD version, const GUID& iid, void** out,
                           IUnknown* outer) {
    if (out == nullptr) {
        return DIERR_INVALIDPARAM;
    }
    *out = nullptr;
    if (outer != nullptr) {
        return DIERR_NOAGGREGATION;
    }
    // Together with the next test this accepts exactly DIRECTINPUT_VERSION.
    if (version < DIRECTINPUT_VERSION) {
        return DIERR_OLDDIRECTINPUTVERSION;
    }
    if (version > DIRECTINPUT_VERSION) {
        return DIERR_BETADIRECTINPUTVERSION;
    }
    if (!(iid == IID_IDirectInput8A)) {
        return DIERR_NOINTERFACE;
    }
    // A replay's devices answer from the recording, not from SDL.
    if (session::mode() == SessionMode::Replay) {
        *out = session::createReplayDirectInput();
        return *out != nullptr ? DI_OK : E_OUTOFMEMORY;
    }
    // Keyboard state, focus and relative motion all come from SDL's video subsystem,
    // which the window layer starts.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        // Checked after the replay branch, so a replay can start without SDL's video.
        return DIERR_NOTINITIALIZED;
    }
    *out = static_cast<IDirectInput8A*>(new (std::nothrow) SdlDirectInput());
    // The nothrow new yields null when memory runs out, so the caller gets a result code, not an
    // exception.
    return *out != nullptr ? DI_OK : E_OUTOFMEMORY;
}
