// A recording device: every Acquire, Unacquire and GetDeviceState of the real
// device is passed on and its result (and snapshot) written to the recording.
#include "platform/session/session_journal.h"
#include "platform/session/session_writer.h"

#include <cstring>
#include <new>

namespace session {

namespace {

// Holds one reference to the real device and gives it back when its own count reaches zero.
// Whether to write is decided anew at each call, so the device goes on working, unrecorded, once
// no writer is active.
class RecordingInputDevice final : public IDirectInputDevice8A {
  public:
    RecordingInputDevice(IDirectInputDevice8A* real, bool keyboard)
        : real_(real), keyboard_(keyboard) {}

    ULONG AddRef() override { return ++references_; }

    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            real_->Release();
            delete this;
        }
        return left;
    }

    HRESULT SetDataFormat(const DIDATAFORMAT* format) override {
        return real_->SetDataFormat(format);
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
        return real_->SetCooperativeLevel(window, flags);
    }

    HRESULT Acquire() override {
        return recorded(keyboard_ ? EventTag::KeyboardAcquire : EventTag::MouseAcquire,
                        real_->Acquire());
    }

    HRESULT Unacquire() override {
        return recorded(keyboard_ ? EventTag::KeyboardUnacquire : EventTag::MouseUnacquire,
                        real_->Unacquire());
    }

    HRESULT GetDeviceState(DWORD size, void* data) override {
        // The real read comes first because the recording needs both its result and the snapshot
        // it put into data.
        const HRESULT result = real_->GetDeviceState(size, data);
        SessionWriter* writer = activeWriter();
        if (writer == nullptr) {
            return result;
        }
        const auto bits = static_cast<std::uint32_t>(result);
        if (keyboard_) {
            writer->keyboardRead(bits, static_cast<const std::uint8_t*>(data));
        } else {
            // A failed read leaves this state zeroed, so the recording gets zero motion and
            // released buttons instead of whatever the caller's buffer held.
            DIMOUSESTATE state{};
            if (result == DI_OK) {
                std::memcpy(&state, data, sizeof state);
            }
            const std::int32_t motion[3] = {state.lX, state.lY, state.lZ};
            writer->mouseRead(bits, motion, state.rgbButtons);
        }
        return result;
    }

  private:
    // The result is an argument, so the real device has already answered before the event is
    // written. Without an active writer this just hands the result back.
    static HRESULT recorded(EventTag tag, HRESULT result) {
        if (SessionWriter* writer = activeWriter()) {
            writer->deviceResult(tag, static_cast<std::uint32_t>(result));
        }
        return result;
    }

    IDirectInputDevice8A* real_;
    bool keyboard_;
    ULONG references_ = 1;
};

} // namespace

IDirectInputDevice8A* recordingDevice(IDirectInputDevice8A* real, bool keyboard) {
    if (real == nullptr) {
        return nullptr;
    }
    auto* device = new (std::nothrow) RecordingInputDevice(real, keyboard);
    if (device == nullptr) {
        // The caller's reference was taken over on entry; without this release a failed allocation
        // would leak the real device. The caller gets null and must not release it again.
        real->Release();
    }
    return device;
}

} // namespace session
