// The SDL scancode table: one entry per SDL scancode, every key the program
// binds is reachable, and the snapshot sets exactly the mapped bytes.
#include "platform/sdl/dinput_scancodes.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

TEST(DinputScancodes, EachSdlScancodeAppearsOnceAndMapsToACode) {
    std::set<int> seen;
    for (const ScancodePair& pair : scancodePairs()) {
        // insert().second is false when the scancode is already in the set, which is how a
        // duplicate shows. Only the SDL side has to be unique here; two scancodes sharing one DIK
        // code would pass.
        EXPECT_TRUE(seen.insert(pair.sdl).second) << SDL_GetScancodeName(pair.sdl);
        EXPECT_NE(pair.dik, 0) << SDL_GetScancodeName(pair.sdl);
    }
}

TEST(DinputScancodes, TheKeysTheProgramBindsAreMapped) {
    const struct {
        SDL_Scancode sdl;
        BYTE dik;
    } bound[] = {
        {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
        {SDL_SCANCODE_BACKSPACE, DIK_BACK},
        {SDL_SCANCODE_SPACE, DIK_SPACE},
        {SDL_SCANCODE_1, DIK_1},
        {SDL_SCANCODE_2, DIK_2},
        {SDL_SCANCODE_3, DIK_3},
        {SDL_SCANCODE_4, DIK_4},
        {SDL_SCANCODE_H, DIK_H},
        {SDL_SCANCODE_P, DIK_P},
        {SDL_SCANCODE_T, DIK_T},
        {SDL_SCANCODE_EQUALS, DIK_EQUALS},
        {SDL_SCANCODE_KP_PLUS, DIK_ADD},
        {SDL_SCANCODE_MINUS, DIK_MINUS},
        {SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT},
        {SDL_SCANCODE_PERIOD, DIK_PERIOD},
        {SDL_SCANCODE_COMMA, DIK_COMMA},
        {SDL_SCANCODE_M, DIK_M},
        {SDL_SCANCODE_RETURN, DIK_RETURN},
        {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
        {SDL_SCANCODE_LALT, DIK_LMENU},
        {SDL_SCANCODE_RALT, DIK_RMENU},
        {SDL_SCANCODE_UP, DIK_UP},
        {SDL_SCANCODE_W, DIK_W},
        {SDL_SCANCODE_DOWN, DIK_DOWN},
        {SDL_SCANCODE_S, DIK_S},
        {SDL_SCANCODE_RIGHT, DIK_RIGHT},
        {SDL_SCANCODE_D, DIK_D},
        {SDL_SCANCODE_LEFT, DIK_LEFT},
        {SDL_SCANCODE_A, DIK_A},
        {SDL_SCANCODE_E, DIK_E},
        {SDL_SCANCODE_PAGEUP, DIK_PRIOR},
        {SDL_SCANCODE_Q, DIK_Q},
        {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
    };
    std::vector<Uint8> sdlState(SDL_NUM_SCANCODES, 0);
    // The snapshot is neither initialised nor cleared between keys, so fillKeyboardSnapshot has to
    // write all 256 bytes itself.
    BYTE snapshot[256];
    for (const auto& key : bound) {
        SCOPED_TRACE(SDL_GetScancodeName(key.sdl));
        // Clearing the state first leaves exactly one key down in each round.
        std::fill(sdlState.begin(), sdlState.end(), 0);
        sdlState[key.sdl] = 1;
        fillKeyboardSnapshot(sdlState.data(), SDL_NUM_SCANCODES, snapshot);
        // Looking at the whole snapshot, not just the expected byte, also catches a key that sets
        // a second code or a byte left over from the key before.
        for (int code = 0; code < 256; ++code) {
            EXPECT_EQ(snapshot[code], code == key.dik ? 0x80 : 0x00) << code;
        }
    }
}

TEST(DinputScancodes, AShortSdlStateArrayIsNotReadPastItsEnd) {
    // SDL reports how many scancodes its array holds; codes beyond it read as up.
    std::vector<Uint8> sdlState(SDL_SCANCODE_A + 1, 1);
    BYTE snapshot[256];
    // SDL_SCANCODE_A is 4, so the array has five entries, all down. A is the last one inside it
    // and must read as down; Up, at 82, lies beyond the end, and its byte must still be written,
    // as 0x00.
    fillKeyboardSnapshot(sdlState.data(), static_cast<int>(sdlState.size()), snapshot);
    EXPECT_EQ(snapshot[DIK_A], 0x80);
    EXPECT_EQ(snapshot[DIK_UP], 0x00);
}

} // namespace
