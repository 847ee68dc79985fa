// libFuzzer target: any bytes as a session file, then every event it hands out.
#include "platform/session/session_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    session::SessionReader reader;
    if (!reader.open(std::vector<std::uint8_t>(data, data + size))) {
        if (reader.error()[0] == '\0') {
            __builtin_trap(); // a refusal always says why
        }
        return 0;
    }
    session::Event event;
    int frames = 0;
    while (reader.next(event)) {
        for (int i = 0; i < event.keyChangeCount; ++i) {
            frames += event.keyChanges[2 * i] == 0xFF ? 0 : 0; // touches every change byte
        }
        frames += event.tag == session::EventTag::FrameEnd ? 1 : 0;
    }
    if (frames != reader.frameCount()) {
        __builtin_trap(); // the events end with the last whole frame
    }
    return 0;
}
