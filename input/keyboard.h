#pragma once
// The keyboard, read once per frame as an immediate snapshot of 256 key bytes
// (index = DIK_ scan code, bit 7 set while down) beside the previous poll's
// snapshot. A key counts as pressed on the first poll that sees it down after
// a poll that saw it up. Creation and re-acquisition failures are silent and
// retried on the next poll; until a poll succeeds every key reads as up.
#include "platform/dinput.h"

class Keyboard {
  public:
    // The one keyboard, constructed on first use and released at program exit.
    static Keyboard& instance();

    // Both interfaces empty, both snapshots zero. The program uses instance();
    // tests may build their own.
    Keyboard();
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // Refreshes the snapshots, creating the device first when there is none.
    void poll();
    // True while the key is down in this poll's snapshot.
    bool isKeyDown(BYTE scanCode) const;
    // True when the key is down in this poll and was up in the previous one.
    bool wasKeyPressed(BYTE scanCode) const;
    // Gives up the device and the DirectInput object; harmless when they are empty.
    void release();

  private:
    // Creates, configures and acquires the device, bound to the foreground window.
    bool create();

    IDirectInput8A* directInput_ = nullptr;
    IDirectInputDevice8A* inputDevice_ = nullptr;
    BYTE* currentState_;
    BYTE* previousState_;
    BYTE stateBuffers_[2][256] = {};
};
