#pragma once
// The session file: a header, then the events that entered the program from
// outside, in the order the program took them, packed into checksummed chunks.
// docs/session-files.md describes every byte; this header is its code form.
#include <cstddef>
#include <cstdint>

namespace session {

inline constexpr char fileMagic[8] = {'V', 'N', 'T', 'R', 'L', 'S', 'E', 'S'};
inline constexpr std::uint16_t formatVersion = 1;
inline constexpr std::size_t maxProgramVersionLength = 32;
// Chunks longer than this are damage, not data: the writer seals at 4 KiB.
inline constexpr std::uint32_t maxChunkPayload = 65536;
inline constexpr std::uint32_t writerChunkPayload = 4096;
// Larger files are refused before anything is read into memory.
inline constexpr std::uint64_t maxFileBytes = std::uint64_t{1} << 30;

// Header flags. A script is a synthesized input file (the benchmark tour),
// not a recording: its frames carry no checksums to compare and it fits any
// content files.
inline constexpr std::uint16_t scriptFlag = 0x0001;
inline constexpr std::uint16_t knownFlags = scriptFlag;

struct FileHeader {
    std::uint16_t formatVersion = 0;
    std::uint16_t flags = 0;
    std::uint16_t clientWidth = 0;
    std::uint16_t clientHeight = 0;
    std::uint16_t screenWidth = 0;
    std::uint16_t screenHeight = 0;
    std::uint64_t contentFingerprint = 0;
    char programVersion[maxProgramVersionLength + 1] = {};
};

// What one event is; the tag byte that starts it in a chunk.
enum class EventTag : std::uint8_t {
    Counter = 1,           // QueryPerformanceCounter: the value, as a difference to the last one
    Frequency = 2,         // QueryPerformanceFrequency: whether it worked and the value
    KeyboardRead = 3,      // GetDeviceState of the keyboard: result, changed keys
    MouseRead = 4,         // GetDeviceState of the mouse: result, motion, wheel, buttons
    KeyboardAcquire = 5,   // result of the keyboard's Acquire
    MouseAcquire = 6,      // result of the mouse's Acquire
    KeyboardUnacquire = 7, // result of the keyboard's Unacquire
    MouseUnacquire = 8,    // result of the mouse's Unacquire
    WindowMessage = 9,     // a message the window system delivered
    PostedMessage = 10,    // the program took one of its own posted messages here
    FrameEnd = 11,         // one frame ended; the checksum of the camera and settings
    SessionEnd = 12,       // the program closed the recording cleanly
};

inline constexpr int keyboardKeys = 256;

// One decoded event. Which fields mean something depends on the tag.
struct Event {
    EventTag tag = EventTag::SessionEnd;
    std::int64_t value = 0;                   // Counter, Frequency
    bool ok = false;                          // Frequency
    std::uint32_t result = 0;                 // the HRESULT of a device call, as its bits
    const std::uint8_t* keyChanges = nullptr; // KeyboardRead: pairs of (scan code, new byte)
    int keyChangeCount = 0;
    std::int32_t mouse[3] = {};   // MouseRead: lX, lY, lZ
    std::uint8_t buttons[4] = {}; // MouseRead
    std::uint32_t message = 0;    // WindowMessage
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    std::uint64_t checksum = 0; // FrameEnd
};

// CRC-32 (zlib's) of a byte range.
std::uint32_t chunkChecksum(const std::uint8_t* bytes, std::size_t count);

} // namespace session
