/*
 * Encodes events straight into chunk_, behind space kept for the length field. beginEvent places
 * the tag, the calling method writes the body after it and then raises used_, which is what makes
 * the event part of the chunk. seal adds length and checksum and hands the chunk to file_.
 * Counters and keys are stored as differences from lastCounter_ and lastKeys_, so events must be
 * recorded in the order they happened.
 */
#include "platform/session/session_writer.h"

#include "platform/session/session_bytes.h"

#include <cstring>

namespace session {

namespace {

constexpr std::size_t lengthBytes = 4;

} // namespace

SessionWriter::~SessionWriter() {
    keep();
}

bool SessionWriter::open(const char* path, const FileHeader& header, const char** error) {
    // A recording still open is closed under its partial name first; its events since the last
    // seal are not written.
    keep();
    if (!file_.createBeside(path, partialSuffix)) {
        *error = failure();
        return false;
    }
    // The first counter and the first successful keyboard read are stored relative to zero, so a
    // file does not depend on the recording before it.
    lastCounter_ = 0;
    lastKeys_.fill(0);
    used_ = 0;

    // Must have room for the magic, 21 bytes of fixed fields, the longest program version and 4
    // bytes of CRC; check this when maxProgramVersionLength or the fields change.
    std::uint8_t bytes[64] = {};
    std::size_t n = 0;
    std::memcpy(bytes, fileMagic, sizeof fileMagic);
    n += sizeof fileMagic;
    const std::uint16_t fields[] = {header.formatVersion, header.flags,       header.clientWidth,
                                    header.clientHeight,  header.screenWidth, header.screenHeight};
    for (std::uint16_t field : fields) {
        putLittleEndian(bytes + n, field, 2);
        n += 2;
    }
    putLittleEndian(bytes + n, header.contentFingerprint, 8);
    n += 8;
    // A longer version is cut to the limit the reader enforces, and the array needs no terminator
    // when it is full.
    const std::size_t versionLength = strnlen(header.programVersion, maxProgramVersionLength);
    bytes[n++] = static_cast<std::uint8_t>(versionLength);
    std::memcpy(bytes + n, header.programVersion, versionLength);
    n += versionLength;
    putLittleEndian(bytes + n, chunkChecksum(bytes, n), 4);
    n += 4;
    if (!file_.write(bytes, n)) {
        *error = failure();
        file_.discard();
        return false;
    }
    return true;
}

// The limit is tested before an event, not after, so the last event may run past
// writerChunkPayload; maxEventBytes in chunk_ is the room for that. used_ does not yet count the
// tag.
std::uint8_t* SessionWriter::beginEvent(EventTag tag) {
    if (used_ >= writerChunkPayload) {
        seal();
    }
    std::uint8_t* at = chunk_.data() + lengthBytes + used_;
    *at = static_cast<std::uint8_t>(tag);
    return at + 1;
}

void SessionWriter::counter(std::int64_t value) {
    std::uint8_t* at = beginEvent(EventTag::Counter);
    // After 1000, a value of 1016 is stored as the difference 16.
    const std::size_t n = putVarint(at, zigzag(value - lastCounter_));
    lastCounter_ = value;
    used_ += 1 + n;
}

void SessionWriter::frequency(bool ok, std::int64_t value) {
    std::uint8_t* at = beginEvent(EventTag::Frequency);
    at[0] = ok ? 1 : 0;
    used_ += 2 + putVarint(at + 1, zigzag(value));
}

// Counts first and writes second, because the count precedes the pairs and its varint has no fixed
// size. A failed read leaves lastKeys_ alone, so the next good one is compared with the last good
// one.
void SessionWriter::keyboardRead(std::uint32_t result, const std::uint8_t* keys) {
    std::uint8_t* at = beginEvent(EventTag::KeyboardRead);
    std::size_t n = putVarint(at, result);
    if (result == 0) {
        int changes = 0;
        for (int key = 0; key < keyboardKeys; ++key) {
            changes += keys[key] != lastKeys_[static_cast<std::size_t>(key)] ? 1 : 0;
        }
        n += putVarint(at + n, static_cast<std::uint64_t>(changes));
        for (int key = 0; key < keyboardKeys; ++key) {
            const std::size_t k = static_cast<std::size_t>(key);
            if (keys[key] != lastKeys_[k]) {
                at[n++] = static_cast<std::uint8_t>(key);
                at[n++] = keys[key];
                lastKeys_[k] = keys[key];
            }
        }
    }
    used_ += 1 + n;
}

void SessionWriter::mouseRead(std::uint32_t result, const std::int32_t motion[3],
                              const std::uint8_t buttons[4]) {
    std::uint8_t* at = beginEvent(EventTag::MouseRead);
    std::size_t n = putVarint(at, result);
    if (result == 0) {
        for (int axis = 0; axis < 3; ++axis) {
            n += putVarint(at + n, zigzag(motion[axis]));
        }
        std::memcpy(at + n, buttons, 4);
        n += 4;
    }
    used_ += 1 + n;
}

// The reader accepts this layout, a lone result, just for the acquire and unacquire tags.
void SessionWriter::deviceResult(EventTag tag, std::uint32_t result) {
    std::uint8_t* at = beginEvent(tag);
    used_ += 1 + putVarint(at, result);
}

void SessionWriter::windowMessage(std::uint32_t message, std::uint64_t wParam,
                                  std::int64_t lParam) {
    std::uint8_t* at = beginEvent(EventTag::WindowMessage);
    std::size_t n = putVarint(at, message);
    n += putVarint(at + n, wParam);
    n += putVarint(at + n, zigzag(lParam));
    used_ += 1 + n;
}

void SessionWriter::postedMessage() {
    beginEvent(EventTag::PostedMessage);
    used_ += 1;
}

void SessionWriter::frameEnd(std::uint64_t checksum) {
    std::uint8_t* at = beginEvent(EventTag::FrameEnd);
    putLittleEndian(at, checksum, 8);
    used_ += 9;
    seal();
}

bool SessionWriter::close() {
    if (!isOpen()) {
        return false;
    }
    // After a frameEnd the buffer is empty, so this event usually forms a chunk of its own with
    // length 1.
    beginEvent(EventTag::SessionEnd);
    used_ += 1;
    seal();
    return file_.commit();
}

void SessionWriter::keep() {
    if (isOpen()) {
        file_.keep();
    }
}

void SessionWriter::discard() {
    file_.discard();
}

void SessionWriter::seal() {
    // An empty chunk must not be written, as the reader rejects a length of 0.
    if (used_ == 0) {
        return;
    }
    std::uint8_t* base = chunk_.data();
    putLittleEndian(base, used_, 4);
    // Computed after the length is stored, because it covers the length too.
    putLittleEndian(base + lengthBytes + used_, chunkChecksum(base, lengthBytes + used_), 4);
    if (file_.healthy()) {
        file_.write(base, lengthBytes + used_ + 4);
    }
    // Emptied even when the write failed or was skipped, so recording can go on without
    // overrunning chunk_.
    used_ = 0;
}

} // namespace session
