#pragma once
// Writes a session file: the header at open, then events into a fixed chunk
// buffer that is sealed (length, bytes, CRC) and written out at every frame's
// end, when it is full, and at close. The file streams into PATH.partial
// beside its target and is renamed to PATH by close, so an existing PATH is
// replaced only by a whole recording, and a process that dies leaves its
// frames in PATH.partial, losing at most the frame it was in. Nothing is
// allocated after open.
#include "platform/file/output_file.h"
#include "platform/session/session_format.h"

#include <array>
#include <cstdint>

namespace session {

// What is appended to the target's name while the recording is written.
inline constexpr const char* partialSuffix = ".partial";

class SessionWriter {
  public:
    SessionWriter() = default;
    SessionWriter(const SessionWriter&) = delete;
    SessionWriter& operator=(const SessionWriter&) = delete;
    ~SessionWriter();

    // Creates (or empties) path + partialSuffix and writes the header. On
    // failure, false and why in error (the system's text; valid until the
    // next open).
    bool open(const char* path, const FileHeader& header, const char** error);
    bool isOpen() const { return file_.isOpen(); }
    // False once a write failed; the file then ends at the last whole chunk.
    bool healthy() const { return file_.healthy(); }
    const char* failure() const { return file_.error().c_str(); }
    // The file being written (PATH.partial).
    const char* partialPath() const { return file_.path().c_str(); }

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
    // Marks the clean end, writes the last chunk, and puts the file in place
    // of its target (flushed to the disk first). False when a write, the
    // flush or the rename failed: the file then stays under partialPath().
    bool close();
    // Closes the file as it is, left under partialPath() (after a failed
    // write, or when the writer goes away without close).
    void keep();
    // Closes and removes the file, leaving the target as it was.
    void discard();

  private:
    // Room for the largest event: a keyboard read with every key changed.
    static constexpr std::size_t maxEventBytes = 1 + 2 * 10 + 2 * keyboardKeys;

    std::uint8_t* beginEvent(EventTag tag);
    void seal();

    OutputFile file_;
    std::int64_t lastCounter_ = 0;
    std::array<std::uint8_t, keyboardKeys> lastKeys_{};
    std::size_t used_ = 0;
    // 4 bytes of length, the payload, 4 bytes of CRC.
    std::array<std::uint8_t, 4 + writerChunkPayload + maxEventBytes + 4> chunk_{};
};

} // namespace session
