#pragma once
// Reads a session file: the whole file is taken into memory once and checked
// before the first event is handed out (header, every chunk's length and CRC,
// every event's encoding), so a replay never meets bad data half-way. A chunk
// cut short at the end of the file (a recording that was killed) is dropped
// with the part of the frame it held; the events end with the last whole
// frame. Handing out events allocates nothing.
#include "platform/session/session_format.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace session {

class SessionReader {
  public:
    // Reads and checks a file. On failure, false and error() says why.
    bool load(const char* path);
    // Checks bytes already in memory (moved in).
    bool open(std::vector<std::uint8_t> bytes);

    const FileHeader& header() const { return header_; }
    const char* error() const { return error_; }
    int frameCount() const { return frameCount_; }
    bool endsCleanly() const { return endsCleanly_; } // the recording was closed, not cut
    bool droppedTornFrame() const { return droppedTorn_; }

    // The next event; false after the last event of the last whole frame.
    bool next(Event& event);
    // The event next() would hand out, without taking it.
    bool peek(Event& event) const;

  private:
    bool fail(std::size_t offset, const char* what);
    bool readHeader(std::size_t& offset);
    bool scanChunks(std::size_t offset);
    bool nextFrom(std::size_t& chunk, std::size_t& position, Event& event) const;

    std::vector<std::uint8_t> bytes_;
    FileHeader header_{};
    char error_[160] = {};
    int frameCount_ = 0;
    bool endsCleanly_ = false;
    bool droppedTorn_ = false;
    std::size_t firstChunk_ = 0;
    std::size_t stopAt_ = 0; // just after the last FrameEnd or SessionEnd
    std::size_t chunk_ = 0;  // the chunk being read: the offset of its length field
    std::size_t position_ = 0;
};

// Decodes one event from a chunk's payload; false when it is malformed.
bool decodeEvent(const std::uint8_t*& at, const std::uint8_t* end, Event& event);

} // namespace session
