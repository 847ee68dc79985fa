#include "tools/bench_tour/tour_script.h"

#include "platform/session/session_writer.h"

#include <array>
#include <cstdio>

namespace tour {

namespace {

// DirectInput scan codes of the keys the tour uses.
constexpr std::uint8_t key1 = 0x02, key2 = 0x03, key3 = 0x04, key4 = 0x05;
constexpr std::uint8_t keyW = 0x11, keyE = 0x12, keyT = 0x14, keyP = 0x19;
constexpr std::uint8_t keyA = 0x1E, keyD = 0x20, keyH = 0x23;
constexpr std::uint8_t keyReturn = 0x1C, keyLeftAlt = 0x38;

constexpr std::int64_t ticksPerSecond = 1'000'000'000;
constexpr std::int64_t ticksPerFrame = 16'666'667; // 60 frames a second
constexpr std::int64_t startTicks = 1'000'000'000'000;

// A key pressed for three frames, then released for three.
void press(std::vector<Step>& steps, std::uint8_t key) {
    steps.push_back({3, {key}});
    steps.push_back({3, {}});
}

void fullScreenToggle(std::vector<Step>& steps) {
    steps.push_back({2, {keyLeftAlt}});
    steps.push_back({3, {keyLeftAlt, keyReturn}});
    steps.push_back({2, {}});
}

} // namespace

std::vector<Step> tourSteps() {
    std::vector<Step> s;
    s.push_back({30, {}});            // Orbit around the ship, as the program starts
    s.push_back({90, {}, 6, 0});      // orbit to the right
    s.push_back({15, {}, 0, 0, 120}); // zoom in
    s.push_back({8, {}, 0, 0, -120});
    press(s, key1); // First Person
    s.push_back({90, {keyW}, 3, 0});
    s.push_back({40, {keyD}});
    s.push_back({20, {keyE}});
    press(s, key2);                   // Spectator
    s.push_back({20, {}, 30, 6});     // turn round towards the middle, look down
    s.push_back({60, {keyW}, -2, 0}); // forward along the view
    press(s, key3);                   // Flight
    s.push_back({90, {keyW}, 1, 0});  // roll
    s.push_back({30, {keyA}});        // yaw
    press(s, keyP);                   // parallax on
    s.push_back({60, {}, 2, 0});
    press(s, keyT); // colour map off
    s.push_back({45, {keyW}});
    press(s, keyT);
    press(s, keyH); // help page
    s.push_back({60, {}});
    press(s, keyH);
    press(s, key1);               // First Person again, level at eye height
    s.push_back({20, {}, 30, 4}); // turn round, look down a little
    fullScreenToggle(s);
    s.push_back({120, {keyW}, 3, 0});
    fullScreenToggle(s);
    s.push_back({60, {}});
    press(s, key4); // back to Orbit
    s.push_back({30, {}, -5, 0, 120});
    press(s, keyP); // parallax off
    s.push_back({30, {}});
    return s;
}

bool writeTour(const char* path, int screenW, int screenH) {
    session::FileHeader header;
    header.formatVersion = session::formatVersion;
    header.flags = session::scriptFlag;
    header.clientWidth = static_cast<std::uint16_t>(screenW / 2);
    header.clientHeight = static_cast<std::uint16_t>(screenH / 2);
    header.screenWidth = static_cast<std::uint16_t>(screenW);
    header.screenHeight = static_cast<std::uint16_t>(screenH);
    std::snprintf(header.programVersion, sizeof header.programVersion, "%s", VANTOREL_VERSION);

    session::SessionWriter writer;
    const char* error = nullptr;
    if (!writer.open(path, header, &error)) {
        std::fprintf(stderr, "vantorel_bench_tour: cannot write %s: %s\n", path, error);
        return false;
    }
    // What the program takes before and in its first frame: the focus, the
    // frame timer's frequency and first counter, and each device's Acquire.
    writer.windowMessage(0x0006 /* WM_ACTIVATE */, 1 /* WA_ACTIVE */, 0);
    writer.frequency(true, ticksPerSecond);
    std::int64_t ticks = startTicks;
    writer.counter(ticks);
    bool first = true;
    for (const Step& step : tourSteps()) {
        std::array<std::uint8_t, 256> keys{};
        for (std::uint8_t key : step.keys) {
            keys[key] = 0x80;
        }
        const std::int32_t motion[3] = {step.mouseX, step.mouseY, step.wheel};
        const std::uint8_t buttons[4] = {};
        for (int i = 0; i < step.frames; ++i) {
            ticks += ticksPerFrame;
            writer.counter(ticks);
            if (first) {
                writer.deviceResult(session::EventTag::KeyboardAcquire, 0);
            }
            writer.keyboardRead(0, keys.data());
            if (first) {
                writer.deviceResult(session::EventTag::MouseAcquire, 0);
            }
            writer.mouseRead(0, motion, buttons);
            writer.frameEnd(0); // a script's frames carry no checksum to compare
            first = false;
        }
    }
    writer.close();
    if (!writer.healthy()) {
        std::fprintf(stderr, "vantorel_bench_tour: writing %s failed: %s\n", path,
                     writer.failure());
        return false;
    }
    return true;
}

} // namespace tour
