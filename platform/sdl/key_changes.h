#pragma once
// The keyboard between SDL's key events and the device's reads: the changes
// SDL reports are shown in the order they came, and a read ends before a
// change that would hide what an earlier change in it showed: a second change
// to the same key (a tap between two reads shows as down, then up), and any
// change after a press. So a read shows some releases and at most one press,
// and a key that went down while another was held reads with that one held:
// Alt, Enter, Alt let go reads Alt+Enter, however the releases follow and
// wherever the reads fall between the events. With no changes waiting a read
// is SDL's key state.
#include <SDL.h>

class KeyChangeQueue {
  public:
    void saw(int code, bool down);
    void clear();
    // This read's key states by SDL scancode (1: down), with SDL's state array
    // standing for the keys once every change has been shown.
    const Uint8* read(const Uint8* sdlState, int sdlCount);

  private:
    struct Change {
        Uint16 code = 0;
        bool down = false;
    };
    bool endsRead(const Change& change, bool pressShown) const;

    static constexpr int capacity = 64;
    Change events_[capacity] = {};
    int head_ = 0;
    int count_ = 0;
    Uint32 serial_ = 0;
    Uint32 changedIn_[SDL_NUM_SCANCODES] = {}; // the read in which each key last changed
    Uint8 shown_[SDL_NUM_SCANCODES] = {};
};
