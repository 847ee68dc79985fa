#pragma once
// The device steps the keyboard and the mouse share: creation bound to the
// foreground window, the read with re-acquisition, and the release.
#include "platform/dinput.h"

// Reads are tried at most this often in one poll, so that a poll always ends; a
// device that keeps failing leaves the snapshot as it was until the next poll.
inline constexpr int maxReadsPerPoll = 8;

// Creates the device for guid through a new DirectInput object, sets format and
// the cooperative flags for the window in the foreground now, and acquires it.
// False at the first failing step; what was created stays in the handles.
bool createInputDevice(const GUID& guid, const DIDATAFORMAT& format, DWORD cooperativeFlags,
                       IDirectInput8A*& directInput, IDirectInputDevice8A*& device);

// True when size bytes of snapshot were read into data. A read that fails as lost
// or not acquired is followed by Acquire (false when that fails) and another
// read; any other failure by another read at once.
bool readDeviceState(IDirectInputDevice8A& device, DWORD size, void* data);

// Unacquires and releases the device, then releases the DirectInput object, and
// empties both handles. Either may be empty already.
void releaseInputObjects(IDirectInput8A*& directInput, IDirectInputDevice8A*& device);
