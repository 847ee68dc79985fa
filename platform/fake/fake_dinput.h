#pragma once
// A scripted DirectInput for tests: DirectInput8Create, the DirectInput object
// and its keyboard and mouse devices answer from a script that the test fills
// in, and every call is recorded with its arguments and result.
//
//   fakeInput::reset();                                   // fresh script, no objects
//   fakeInput::script().keyboard.acquireResults = {DIERR_OTHERAPPHASPRIO};
//   fakeInput::script().keyboard.keys[DIK_W] = 0x80;       // seen by the next read
//   Keyboard::instance().poll();
//   fakeInput::calls();                                    // what the poll called
//
// Results queues are consumed one entry per call; an empty queue answers DI_OK.
// A successful read copies the scripted snapshot; a mouse read then clears the
// motion and wheel counts, as a real device counts from read to read.
// Each call also goes to the shared call log (call_log.h) as a line such as
// "keyboard.GetDeviceState(256)" or "mouse.SetCooperativeLevel(0x5)", and a
// result scripted there ("mouse.Acquire") overrides this script's.
#include "platform/dinput.h"

#include <array>
#include <deque>
#include <vector>

namespace fake_input {

enum class Device { None, Keyboard, Mouse };

enum class Step {
    Create, // DirectInput8Create
    CreateDevice,
    SetDataFormat,
    SetCooperativeLevel,
    Acquire,
    Unacquire,
    GetDeviceState,
    ReleaseDevice,      // the device's last reference went
    ReleaseDirectInput, // the DirectInput object's last reference went
};

struct Call {
    Step step;
    Device device; // which device the call was made on (None for the object)
    HRESULT result;
    HWND window = nullptr;         // SetCooperativeLevel
    DWORD value = 0;               // version, cooperative flags, or read size
    const void* pointer = nullptr; // instance handle, or data format
};

struct DeviceScript {
    HRESULT createDevice = DI_OK; // result of CreateDevice for this device's GUID
    HRESULT setDataFormat = DI_OK;
    HRESULT setCooperativeLevel = DI_OK;
    std::deque<HRESULT> acquireResults;
    std::deque<HRESULT> readResults;
    std::array<BYTE, 256> keys{}; // the keyboard's snapshot
    DIMOUSESTATE mouse{};         // the mouse's snapshot
};

struct Script {
    std::deque<HRESULT> createResults; // DirectInput8Create, one per call
    DeviceScript keyboard;
    DeviceScript mouse;
};

Script& script();
const std::vector<Call>& calls();
void clearCalls();
// The steps of the calls made so far, optionally only those on one device.
std::vector<Step> steps(Device device);
std::vector<Step> steps();
// DirectInput objects and devices created and not yet released.
int liveObjects();
// A new script; objects still alive keep working against it.
void reset();

} // namespace fake_input
