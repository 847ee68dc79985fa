// The keyboard's change queue against every order of a chord's presses and
// releases and every place the reads can fall between them: a key that went
// down while a modifier was held reads, in the read that shows it going down,
// with the modifier held; one that went down before the modifier or after its
// release does not; every press shows as a fresh one exactly once.
#include "platform/dinput.h"
#include "platform/sdl/dinput_scancodes.h"
#include "platform/sdl/key_changes.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The bindings the program reads with a modifier: Alt (either) + Enter.
struct Binding {
    SDL_Scancode modifier;
    SDL_Scancode key;
    BYTE modifierCode; // as the program's key bindings name them
    BYTE keyCode;
};
constexpr Binding bindings[] = {
    {SDL_SCANCODE_LALT, SDL_SCANCODE_RETURN, DIK_LMENU, DIK_RETURN},
    {SDL_SCANCODE_RALT, SDL_SCANCODE_RETURN, DIK_RMENU, DIK_RETURN},
};

// One event of a case: 'M' or 'K' for the modifier or the key, '+' down, '-' up.
struct KeyEvent {
    bool modifier;
    bool down;
};

std::vector<KeyEvent> parseEvents(const std::string& text) {
    std::vector<KeyEvent> events;
    for (std::size_t i = 0; i + 1 < text.size(); i += 3) {
        events.push_back(KeyEvent{text[i] == 'M', text[i + 1] == '+'});
    }
    return events;
}

// How many times the key went down while the modifier was held.
int chordsIn(const std::vector<KeyEvent>& events) {
    bool modifierDown = false;
    int chords = 0;
    for (const KeyEvent& e : events) {
        if (e.modifier) {
            modifierDown = e.down;
        } else if (e.down && modifierDown) {
            ++chords;
        }
    }
    return chords;
}

struct ReadCounts {
    int chords = 0;     // reads with the key fresh and the modifier held
    int keyPresses = 0; // reads with the key fresh
    int modifierPresses = 0;
    bool allUpAtEnd = false;
};

// Feeds the events to a queue, with a read after event i where bit i of
// readsAfter is set, then reads until the queue is empty; counts what the
// program's bindings would see.
ReadCounts play(const Binding& binding, const std::vector<KeyEvent>& events, unsigned readsAfter) {
    auto queue = std::make_unique<KeyChangeQueue>();
    Uint8 sdlState[SDL_NUM_SCANCODES] = {};
    BYTE last[256] = {};
    ReadCounts counts;
    const auto readOnce = [&] {
        BYTE snapshot[256];
        fillKeyboardSnapshot(queue->read(sdlState, SDL_NUM_SCANCODES), SDL_NUM_SCANCODES, snapshot);
        const bool keyFresh = snapshot[binding.keyCode] != 0 && last[binding.keyCode] == 0;
        counts.keyPresses += keyFresh ? 1 : 0;
        counts.modifierPresses +=
            snapshot[binding.modifierCode] != 0 && last[binding.modifierCode] == 0 ? 1 : 0;
        counts.chords += keyFresh && snapshot[binding.modifierCode] != 0 ? 1 : 0;
        std::copy(std::begin(snapshot), std::end(snapshot), std::begin(last));
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        const SDL_Scancode code = events[i].modifier ? binding.modifier : binding.key;
        sdlState[code] = events[i].down ? 1 : 0;
        queue->saw(code, events[i].down);
        if ((readsAfter >> i) & 1u) {
            readOnce();
        }
    }
    for (std::size_t i = 0; i < events.size() + 1; ++i) {
        readOnce(); // as many as the frames needed to show every change
    }
    counts.allUpAtEnd = last[binding.keyCode] == 0 && last[binding.modifierCode] == 0;
    return counts;
}

TEST(KeyChangeQueue, AChordReadsAsHeldWhateverTheReleaseOrderAndWhereverTheReadsFall) {
    // clang-format off
    const char* const cases[] = {
        "M+ K+ K- M-", // the key let go first
        "M+ K+ M- K-", // the modifier let go first
        "M+ M- K+ K-", // the modifier tapped before the key: no chord
        "K+ M+ K- M-", // the key first, then the modifier: no chord
        "K+ M+ M- K-",
        "K+ K- M+ M-",
        "M+ K+ K- K+ K- M-", // two taps of the key under one modifier
        "M+ K+ K- K+ M- K-", // the second tap's key let go after the modifier
        "M+ K+ K- M- K+ K-", // the second tap after the modifier's release
    };
    // clang-format on
    for (const Binding& binding : bindings) {
        for (const char* text : cases) {
            const std::vector<KeyEvent> events = parseEvents(text);
            const int keyDowns = static_cast<int>(std::count_if(
                events.begin(), events.end(), [](KeyEvent e) { return !e.modifier && e.down; }));
            const int modifierDowns = static_cast<int>(std::count_if(
                events.begin(), events.end(), [](KeyEvent e) { return e.modifier && e.down; }));
            for (unsigned readsAfter = 0; readsAfter < (1u << events.size()); ++readsAfter) {
                const ReadCounts counts = play(binding, events, readsAfter);
                const std::string where = std::string(text) + ", reads after the events of mask " +
                                          std::to_string(readsAfter) + ", modifier " +
                                          SDL_GetScancodeName(binding.modifier);
                EXPECT_EQ(counts.chords, chordsIn(events)) << where;
                EXPECT_EQ(counts.keyPresses, keyDowns) << where;
                EXPECT_EQ(counts.modifierPresses, modifierDowns) << where;
                EXPECT_TRUE(counts.allUpAtEnd) << where;
            }
        }
    }
}

TEST(KeyChangeQueue, WithNothingWaitingAReadIsSdlsState) {
    KeyChangeQueue queue;
    Uint8 sdlState[SDL_NUM_SCANCODES] = {};
    sdlState[SDL_SCANCODE_W] = 1; // held since before the device saw any event
    EXPECT_EQ(queue.read(sdlState, SDL_NUM_SCANCODES)[SDL_SCANCODE_W], 1);
    queue.saw(SDL_SCANCODE_A, true);
    sdlState[SDL_SCANCODE_A] = 1;
    const Uint8* shown = queue.read(sdlState, SDL_NUM_SCANCODES);
    EXPECT_EQ(shown[SDL_SCANCODE_A], 1);
    EXPECT_EQ(shown[SDL_SCANCODE_W], 1);
    queue.clear();
    sdlState[SDL_SCANCODE_W] = sdlState[SDL_SCANCODE_A] = 0;
    EXPECT_EQ(queue.read(sdlState, SDL_NUM_SCANCODES)[SDL_SCANCODE_A], 0);
}

} // namespace
