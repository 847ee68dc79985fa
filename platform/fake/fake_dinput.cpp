/*
 * Stands in for DirectInput with objects that take their answers from currentScript and note their
 * calls in two places, the local list and the shared log. Most results are worked out in the same
 * order: the local script, then an override from the shared script, then record, which stores the
 * final result and returns it. The script, the list and the live count are globals shared by the
 * objects, so tests must reset them between cases.
 */
#include "platform/fake/fake_dinput.h"

#include "platform/fake/call_log.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace fake_input {
namespace {

Script currentScript;
std::vector<Call> recorded;
// Raised by both fake constructors and lowered at the last Release. reset leaves it alone, so an
// object leaked in one test still counts in the next.
int live = 0;

// Takes the front entry. With one failure queued, the first call fails and later ones get DI_OK.
HRESULT next(std::deque<HRESULT>& results) {
    if (results.empty()) {
        return DI_OK;
    }
    const HRESULT result = results.front();
    results.pop_front();
    return result;
}

const char* objectName(Device device) {
    switch (device) {
    case Device::Keyboard:
        return "keyboard";
    case Device::Mouse:
        return "mouse";
    case Device::None:
        break;
    }
    return "directInput";
}

// Both release steps give "Release", so in the shared log only the object name tells them apart.
const char* methodName(Step step) {
    switch (step) {
    case Step::Create:
        return "DirectInput8Create";
    case Step::CreateDevice:
        return "CreateDevice";
    case Step::SetDataFormat:
        return "SetDataFormat";
    case Step::SetCooperativeLevel:
        return "SetCooperativeLevel";
    case Step::Acquire:
        return "Acquire";
    case Step::Unacquire:
        return "Unacquire";
    case Step::GetDeviceState:
        return "GetDeviceState";
    case Step::ReleaseDevice:
    case Step::ReleaseDirectInput:
        return "Release";
    }
    return "?";
}

// The result a call returns: the shared log's script ("keyboard.Acquire") may
// override this fake's own script.
HRESULT resultOf(Device device, Step step, HRESULT scripted) {
    return fake::scriptedResult(objectName(device), methodName(step), scripted);
}

// Appends the call to this fake's record and a line to the shared log:
// "keyboard.GetDeviceState(256)", "DirectInput8Create(0x800)".
HRESULT record(Call call) {
    recorded.push_back(call);
    // Stays empty for steps without a logged argument, which gives lines such as
    // "mouse.Acquire()".
    char arguments[48] = "";
    if (call.step == Step::Create || call.step == Step::SetCooperativeLevel) {
        std::snprintf(arguments, sizeof arguments, "0x%X", static_cast<unsigned>(call.value));
    } else if (call.step == Step::GetDeviceState) {
        std::snprintf(arguments, sizeof arguments, "%u", static_cast<unsigned>(call.value));
    }
    std::string line = call.step == Step::Create
                           ? std::string(methodName(call.step))
                           : std::string(objectName(call.device)) + "." + methodName(call.step);
    // The line names the object that was called, with the new device as argument:
    // "directInput.CreateDevice(keyboard)".
    if (call.step == Step::CreateDevice) {
        line = std::string("directInput.CreateDevice(") + objectName(call.device) + ")";
    } else {
        line += std::string("(") + arguments + ")";
    }
    fake::record(line);
    return call.result;
}

class FakeDevice final : public IDirectInputDevice8A {
  public:
    explicit FakeDevice(Device device) : device_(device) { ++live; }

    ULONG AddRef() override { return ++references_; }

    ULONG Release() override {
        // The count is copied to a local because the member no longer exists after delete this.
        // The release is recorded before the delete, as record needs device_. Only the last
        // release is recorded; AddRef and earlier releases leave no trace.
        const ULONG left = --references_;
        if (left == 0) {
            record({Step::ReleaseDevice, device_, DI_OK});
            --live;
            delete this;
        }
        return left;
    }

    HRESULT SetDataFormat(const DIDATAFORMAT* format) override {
        return record({Step::SetDataFormat, device_,
                       resultOf(device_, Step::SetDataFormat, deviceScript().setDataFormat),
                       nullptr, 0, format});
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
        return record(
            {Step::SetCooperativeLevel, device_,
             resultOf(device_, Step::SetCooperativeLevel, deviceScript().setCooperativeLevel),
             window, flags});
    }

    // The queue entry is taken before the shared script is asked, so an override from there still
    // uses up one entry of acquireResults.
    HRESULT Acquire() override {
        return record({Step::Acquire, device_,
                       resultOf(device_, Step::Acquire, next(deviceScript().acquireResults))});
    }

    // Does not go through resultOf, so it returns DI_OK whatever either script says.
    HRESULT Unacquire() override { return record({Step::Unacquire, device_, DI_OK}); }

    HRESULT GetDeviceState(DWORD size, void* data) override {
        DeviceScript& s = deviceScript();
        HRESULT result = resultOf(device_, Step::GetDeviceState, next(s.readResults));
        // The size must match the snapshot exactly, 256 bytes for the keyboard or one DIMOUSESTATE
        // for the mouse. This keeps the copies below inside the caller's buffer.
        const DWORD expected = device_ == Device::Keyboard ? 256u : sizeof(DIMOUSESTATE);
        // Checked only when the scripted result is a success, so a scripted failure is returned
        // unchanged even if the arguments are bad.
        if (SUCCEEDED(result) && (size != expected || data == nullptr)) {
            result = DIERR_INVALIDPARAM;
        }
        if (SUCCEEDED(result) && device_ == Device::Keyboard) {
            std::memcpy(data, s.keys.data(), 256);
        } else if (SUCCEEDED(result)) {
            std::memcpy(data, &s.mouse, sizeof(DIMOUSESTATE));
            // Movement is relative: with lX scripted as 5, the first successful read gives 5 and
            // the next gives 0. Buttons stay as scripted, and a failed read keeps the motion for
            // later.
            s.mouse.lX = s.mouse.lY = s.mouse.lZ = 0;
        }
        return record({Step::GetDeviceState, device_, result, nullptr, size});
    }

  private:
    // Looked up on each call rather than stored, so a device created before reset follows the new
    // script.
    DeviceScript& deviceScript() {
        return device_ == Device::Keyboard ? currentScript.keyboard : currentScript.mouse;
    }

    Device device_;
    // Starts at 1 for the reference handed to the creator, who must release it.
    ULONG references_ = 1;
};

class FakeDirectInput final : public IDirectInput8A {
  public:
    FakeDirectInput() { ++live; }

    ULONG AddRef() override { return ++references_; }

    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            record({Step::ReleaseDirectInput, Device::None, DI_OK});
            --live;
            delete this;
        }
        return left;
    }

    HRESULT CreateDevice(const GUID& guid, IDirectInputDevice8A** out, IUnknown* outer) override {
        Device device = Device::None;
        // Stays in force for a GUID that is neither the system keyboard nor the system mouse.
        HRESULT result = DIERR_DEVICENOTREG;
        if (guid == GUID_SysKeyboard) {
            device = Device::Keyboard;
            result = currentScript.keyboard.createDevice;
        } else if (guid == GUID_SysMouse) {
            device = Device::Mouse;
            result = currentScript.mouse.createDevice;
        }
        if (out == nullptr || outer != nullptr) {
            result = DIERR_INVALIDPARAM;
        }
        // The key uses the device being created, so scripting "keyboard.CreateDevice" fails the
        // keyboard and leaves the mouse alone. The override comes after the argument checks and
        // can replace their result.
        result = resultOf(device, Step::CreateDevice, result);
        // An unknown GUID gives null even if a script turns the result into success, since there
        // is no device to build.
        if (out != nullptr) {
            *out = SUCCEEDED(result) && device != Device::None ? new FakeDevice(device) : nullptr;
        }
        return record({Step::CreateDevice, device, result});
    }

  private:
    ULONG references_ = 1;
};

} // namespace

// Gives write access to the live script, so a change takes effect at the next call that reads it.
Script& script() {
    return currentScript;
}

const std::vector<Call>& calls() {
    return recorded;
}

// Empties only this fake's list. The lines already sent to the shared log stay there until
// fake::clearCalls.
void clearCalls() {
    recorded.clear();
}

// A CreateDevice call is filed under the device it asked for, so the keyboard's steps begin with
// its creation. Device::None selects calls such as Create and ReleaseDirectInput.
std::vector<Step> steps(Device device) {
    std::vector<Step> out;
    for (const Call& call : recorded) {
        if (call.device == device) {
            out.push_back(call.step);
        }
    }
    return out;
}

std::vector<Step> steps() {
    std::vector<Step> out;
    for (const Call& call : recorded) {
        out.push_back(call.step);
    }
    return out;
}

int liveObjects() {
    return live;
}

// Drops queued results and snapshots along with the recorded calls. The shared log and its script
// are separate and need their own clearing.
void reset() {
    currentScript = Script{};
    recorded.clear();
}

} // namespace fake_input

using fake_input::Call;
using fake_input::Device;
using fake_input::Step;

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, const GUID& iid, void** out,
                           IUnknown* outer) {
    // An entry is taken from the queue even when the arguments turn out to be invalid, so queue
    // entries match calls one for one.
    HRESULT result = fake_input::next(fake_input::currentScript.createResults);
    if (out == nullptr || outer != nullptr || version != DIRECTINPUT_VERSION ||
        !(iid == IID_IDirectInput8A)) {
        result = DIERR_INVALIDPARAM;
    }
    result = fake_input::resultOf(Device::None, Step::Create, result);
    // The cast to the interface type comes before the conversion to void*, because the caller will
    // read the pointer back as an IDirectInput8A.
    if (out != nullptr) {
        *out = SUCCEEDED(result) ? static_cast<IDirectInput8A*>(new fake_input::FakeDirectInput())
                                 : nullptr;
    }
    return fake_input::record({Step::Create, Device::None, result, nullptr, version, instance});
}
