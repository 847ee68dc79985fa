/*
 * Creates, reads and releases DirectInput devices through two handles that the caller owns. A
 * failed creation can leave either handle filled, so releaseInputObjects is needed after failure
 * as well as success. In between, readDeviceState re-acquires a lost device and retries within a
 * fixed number of reads.
 */
#include "input/input_device.h"

#include "platform/system.h"
#include "platform/window.h"

bool createInputDevice(const GUID& guid, const DIDATAFORMAT& format, DWORD cooperativeFlags,
                       IDirectInput8A*& directInput, IDirectInputDevice8A*& device) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    const HWND window = GetForegroundWindow(); // the device follows this window, not ours by name
    void* created = nullptr;
    const HRESULT result =
        DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created, nullptr);
    directInput = static_cast<IDirectInput8A*>(created);
    if (FAILED(result) || directInput == nullptr) {
        return false;
    }
    if (FAILED(directInput->CreateDevice(guid, &device, nullptr)) || device == nullptr) {
        return false;
    }
    // The order matters: DirectInput needs a data format before Acquire and refuses a new
    // cooperative level while the device is acquired.
    return SUCCEEDED(device->SetDataFormat(&format)) &&
           SUCCEEDED(device->SetCooperativeLevel(window, cooperativeFlags)) &&
           SUCCEEDED(device->Acquire());
}

bool readDeviceState(IDirectInputDevice8A& device, DWORD size, void* data) {
    for (int read = 0; read < maxReadsPerPoll; ++read) {
        const HRESULT result = device.GetDeviceState(size, data);
        if (SUCCEEDED(result)) {
            return true;
        }
        // Acquire runs only for these two errors; when it succeeds, the next pass reads again.
        if ((result == DIERR_INPUTLOST || result == DIERR_NOTACQUIRED) &&
            FAILED(device.Acquire())) {
            return false;
        }
    }
    return false;
}

// Clearing the handles makes a second call do nothing.
void releaseInputObjects(IDirectInput8A*& directInput, IDirectInputDevice8A*& device) {
    if (device != nullptr) {
        device->Unacquire();
        device->Release();
        device = nullptr;
    }
    if (directInput != nullptr) {
        directInput->Release();
        directInput = nullptr;
    }
}
