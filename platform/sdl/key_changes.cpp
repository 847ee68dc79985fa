#include "platform/sdl/key_changes.h"

#include <algorithm>
#include <iterator>

void KeyChangeQueue::saw(int code, bool down) {
    if (code < 0 || code >= SDL_NUM_SCANCODES) {
        return;
    }
    if (count_ == capacity) { // far behind: the oldest change is dropped
        head_ = (head_ + 1) % capacity;
        --count_;
    }
    events_[(head_ + count_) % capacity] = Change{static_cast<Uint16>(code), down};
    ++count_;
}

void KeyChangeQueue::clear() {
    head_ = count_ = 0;
    std::fill(std::begin(shown_), std::end(shown_), Uint8{0});
}

// After a press nothing more is shown in the same read: a release would hide
// that the released key was held when the other went down, and a second press
// would hide which of the two went down first.
bool KeyChangeQueue::endsRead(const Change& change, bool pressShown) const {
    return pressShown || changedIn_[change.code] == serial_;
}

const Uint8* KeyChangeQueue::read(const Uint8* sdlState, int sdlCount) {
    ++serial_;
    bool pressShown = false;
    while (count_ > 0) {
        const Change change = events_[head_];
        const Uint8 state = change.down ? 1 : 0;
        if (shown_[change.code] != state) {
            if (endsRead(change, pressShown)) {
                break; // shown in the next read
            }
            shown_[change.code] = state;
            changedIn_[change.code] = serial_;
            pressShown = pressShown || change.down;
        }
        head_ = (head_ + 1) % capacity;
        --count_;
    }
    if (count_ == 0) {
        for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
            shown_[code] = code < sdlCount && sdlState[code] != 0 ? 1 : 0;
        }
    }
    return shown_;
}
