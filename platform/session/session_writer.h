#pragma once
// Writes a session file: the header at open, then events into a fixed chunk
// buffer that is sealed (length, bytes, CRC) and written out at every frame's
// end, when it is full, and at close. Nothing is allocated after open, and a
// process that dies loses at most the frame it was in.
#include "platform/session/session_format.h"

#include <array>
#include <cstdint>

namespace session {

class SessionWriter {
  public:
    SessionWriter() = default;
    SessionWriter(const SessionWriter&) = delete;
    SessionWriter& operator=(const SessionWriter&) = delete;
    ~SessionWriter();

    // Creates (or empties) the file and writes the header. On failure, false
    // and why in error (errno's text).
    bool open(const char* path, const FileHeader& header, const char** error);
    bool isOpen() const { return fd_ >= 0; }
    // False once a write failed; the file then ends at the last whole chunk.
    bool healthy() const { return !failed_; }
    const char* failure() const { return failure_; }

    void counter(std::int64_t value);
    void frequency(bool ok, std::int64_t value);
    // data: the 256 key bytes the read delivered (ignored unless result is 0).
    void keyboardRead(std::uint32_t result, const std::uint8_t* keys);
    void mouseRead(std::uint32_t result, const std::int32_t motion[3],
                   const std::uint8_t buttons[4]);
    void deviceResult(EventTag tag, std::uint32_t result);
    void windowMessage(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam);
    void postedMessage();
    // Ends the frame and writes its chunk.
    void frameEnd(std::uint64_t checksum);
    // Marks the clean end, writes the last chunk and closes the file.
    void close();

  private:
    // Room for the largest event: a keyboard read with every key changed.
    static constexpr std::size_t maxEventBytes = 1 + 2 * 10 + 2 * keyboardKeys;

    std::uint8_t* beginEvent(EventTag tag);
    void seal();
    void writeAll(const std::uint8_t* bytes, std::size_t count);

    int fd_ = -1;
    bool failed_ = false;
    const char* failure_ = nullptr;
    std::int64_t lastCounter_ = 0;
    std::array<std::uint8_t, keyboardKeys> lastKeys_{};
    std::size_t used_ = 0;
    // 4 bytes of length, the payload, 4 bytes of CRC.
    std::array<std::uint8_t, 4 + writerChunkPayload + maxEventBytes + 4> chunk_{};
};

} // namespace session
