/*
 * Turns the bytes of a session file into events in two passes. load reads the file and hands it to
 * open, where readHeader checks the header and scanChunks decodes every event up to the end or a
 * torn chunk, counting frames and setting stopAt_, the offset where handing out ends. next and
 * peek then decode the same bytes again through nextFrom, which takes its bounds from the first
 * pass. Events come out only after open has succeeded; a failed open leaves all offsets at zero.
 */
#include "platform/session/session_reader.h"

#include "platform/file/regular_file.h"
#include "platform/session/session_bytes.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace session {

namespace {

constexpr std::size_t chunkOverhead = 8; // length before, CRC after
// The magic, six 16-bit fields, the 8-byte fingerprint and the length byte of the program version.
// The last of these sits at headerFixedBytes - 1.
constexpr std::size_t headerFixedBytes = sizeof fileMagic + 6 * 2 + 8 + 1;

bool fitsInt32(std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() &&
           v <= std::numeric_limits<std::int32_t>::max();
}

// The value is compared at its full 64 bits, because the narrowed copy can look valid: 0x100000000
// would become 0, which the callers take for a successful read.
bool readResult(ByteRange& in, Event& event) {
    const std::uint64_t result = in.varint();
    event.result = static_cast<std::uint32_t>(result);
    return !in.failed && result <= std::numeric_limits<std::uint32_t>::max();
}

// A result other than 0 ends the event right there, as the writer stores no key data for a failed
// read. Otherwise a count follows, then that many pairs of key index and new value.
bool decodeKeyboard(ByteRange& in, Event& event) {
    if (!readResult(in, event)) {
        return false;
    }
    event.keyChanges = nullptr;
    event.keyChangeCount = 0;
    if (event.result != 0) {
        return true;
    }
    const std::uint64_t count = in.varint();
    // This bound comes before the cast and the doubling below, so neither can overflow. A count of
    // 3 then takes 6 bytes.
    if (in.failed || count > keyboardKeys) {
        return false;
    }
    event.keyChangeCount = static_cast<int>(count);
    return in.take(2 * count, &event.keyChanges);
}

bool decodeMouse(ByteRange& in, Event& event) {
    if (!readResult(in, event)) {
        return false;
    }
    if (event.result != 0) {
        return true;
    }
    // Axes are filled in as they are read, so a bad third axis leaves the first two set in an
    // event that is rejected.
    for (std::int32_t& axis : event.mouse) {
        const std::int64_t v = in.signedVarint();
        if (in.failed || !fitsInt32(v)) {
            return false;
        }
        axis = static_cast<std::int32_t>(v);
    }
    const std::uint8_t* buttons = nullptr;
    if (!in.take(4, &buttons)) {
        return false;
    }
    std::memcpy(event.buttons, buttons, 4);
    return true;
}

bool decodeMessage(ByteRange& in, Event& event) {
    const std::uint64_t message = in.varint();
    event.wParam = in.varint();
    event.lParam = in.signedVarint();
    event.message = static_cast<std::uint32_t>(message);
    return !in.failed && message <= std::numeric_limits<std::uint32_t>::max();
}

} // namespace

// at moves only on success. After a failure it still marks the start of the bad event, which
// scanChunks uses for its message, while event may be partly filled.
bool decodeEvent(const std::uint8_t*& at, const std::uint8_t* end, Event& event) {
    ByteRange in{at, end};
    event = Event{};
    event.tag = static_cast<EventTag>(in.byte());
    bool ok = !in.failed;
    switch (event.tag) {
    case EventTag::Counter:
        event.value = in.signedVarint(); // the difference; the reader adds it up
        break;
    case EventTag::Frequency: {
        const std::uint8_t flag = in.byte();
        event.ok = flag == 1;
        event.value = in.signedVarint();
        // Only 0 and 1 are accepted; a flag of 2 makes the event malformed rather than counting as
        // false.
        ok = ok && flag <= 1;
        break;
    }
    case EventTag::KeyboardRead:
        ok = ok && decodeKeyboard(in, event);
        break;
    case EventTag::MouseRead:
        ok = ok && decodeMouse(in, event);
        break;
    case EventTag::KeyboardAcquire:
    case EventTag::MouseAcquire:
    case EventTag::KeyboardUnacquire:
    case EventTag::MouseUnacquire:
        ok = ok && readResult(in, event);
        break;
    case EventTag::WindowMessage:
        ok = ok && decodeMessage(in, event);
        break;
    case EventTag::PostedMessage:
    case EventTag::SessionEnd:
        break;
    case EventTag::FrameEnd:
        event.checksum = in.littleEndian(8);
        break;
    // Events carry no length of their own, so after an unknown tag there is no way to find where
    // the next one starts.
    default:
        ok = false;
        break;
    }
    // The cases for Counter, Frequency and FrameEnd do not look at in.failed after their last
    // read; this test catches a payload that ends inside them.
    if (!ok || in.failed) {
        return false;
    }
    at = in.at;
    return true;
}

// When the file can't be read, only error_ changes, and a session opened earlier stays in place.
// Text longer than error_ is cut.
bool SessionReader::load(const char* path) {
    std::vector<std::uint8_t> bytes;
    std::string problem;
    if (!readRegularFile(path, maxFileBytes, OverLimit::Refuse, bytes, &problem)) {
        std::snprintf(error_, sizeof error_, "%s", problem.c_str());
        return false;
    }
    return open(std::move(bytes));
}

// Everything left from an earlier session is reset before the checks, so one reader can open
// several sessions in turn.
bool SessionReader::open(std::vector<std::uint8_t> bytes) {
    bytes_ = std::move(bytes);
    header_ = FileHeader{};
    error_[0] = '\0';
    frameCount_ = 0;
    endsCleanly_ = false;
    droppedTorn_ = false;
    std::size_t offset = 0;
    if (!readHeader(offset) || !scanChunks(offset)) {
        // With stopAt_ and position_ both 0, nextFrom returns false before it looks at any byte.
        stopAt_ = firstChunk_ = chunk_ = position_ = 0;
        return false;
    }
    chunk_ = firstChunk_;
    // Skips the 4-byte length field, so position_ is the first payload byte of the first chunk.
    position_ = firstChunk_ + 4;
    return true;
}

// Returns false in every case, so that a check can report and leave with a single return
// statement.
bool SessionReader::fail(std::size_t offset, const char* what) {
    std::snprintf(error_, sizeof error_, "the file is damaged at byte %zu: %s", offset, what);
    return false;
}

bool SessionReader::readHeader(std::size_t& offset) {
    ByteRange in{bytes_.data(), bytes_.data() + bytes_.size()};
    const std::uint8_t* magic = nullptr;
    if (!in.take(sizeof fileMagic, &magic) || std::memcmp(magic, fileMagic, sizeof fileMagic)) {
        std::snprintf(error_, sizeof error_, "the file is not a Vantorel session file");
        return false;
    }
    header_.formatVersion = static_cast<std::uint16_t>(in.littleEndian(2));
    // A file that ends inside this field is not judged by its version; it goes on to the message
    // about a header cut short. The flags below are handled the same way.
    if (!in.failed && header_.formatVersion != formatVersion) {
        std::snprintf(error_, sizeof error_,
                      "the file has format version %u; this program reads version %u",
                      header_.formatVersion, formatVersion);
        return false;
    }
    header_.flags = static_cast<std::uint16_t>(in.littleEndian(2));
    if (!in.failed && (header_.flags & ~knownFlags) != 0) {
        std::snprintf(error_, sizeof error_, "the file has flags %04x this program does not know",
                      header_.flags);
        return false;
    }
    header_.clientWidth = static_cast<std::uint16_t>(in.littleEndian(2));
    header_.clientHeight = static_cast<std::uint16_t>(in.littleEndian(2));
    header_.screenWidth = static_cast<std::uint16_t>(in.littleEndian(2));
    header_.screenHeight = static_cast<std::uint16_t>(in.littleEndian(2));
    header_.contentFingerprint = in.littleEndian(8);
    const std::size_t versionLength = in.byte();
    const std::uint8_t* version = nullptr;
    // The length byte comes from the file and sets the size of the memcpy below, so it is limited
    // before anything is copied.
    if (!in.failed && versionLength > maxProgramVersionLength) {
        return fail(headerFixedBytes - 1, "the program version is too long");
    }
    if (!in.take(versionLength, &version)) {
        return fail(bytes_.size(), "the header is cut short");
    }
    std::memcpy(header_.programVersion, version, versionLength);
    // The checksum covers everything from the magic to the end of the program version. The CRC
    // itself starts at covered, and the first chunk 4 bytes later.
    const std::size_t covered = static_cast<std::size_t>(in.at - bytes_.data());
    const std::uint64_t crc = in.littleEndian(4);
    if (in.failed) {
        return fail(bytes_.size(), "the header is cut short");
    }
    if (crc != chunkChecksum(bytes_.data(), covered)) {
        return fail(covered, "the header's checksum does not match");
    }
    offset = covered + 4;
    firstChunk_ = offset;
    return true;
}

// Tells a torn end from damage: a chunk that runs past the end of the file stops the scan and
// still counts as success, while a complete chunk with a bad length, checksum or event fails the
// whole file.
bool SessionReader::scanChunks(std::size_t offset) {
    // This is also where open puts position_, so a file without any FrameEnd or SessionEnd hands
    // out nothing.
    stopAt_ = offset + 4;
    std::size_t lastEventEnd = stopAt_;
    const std::size_t size = bytes_.size();
    while (offset < size) {
        if (size - offset < 4) {
            droppedTorn_ = true;
            break;
        }
        ByteRange lengthField{bytes_.data() + offset, bytes_.data() + size};
        const std::uint64_t length = lengthField.littleEndian(4);
        if (length == 0 || length > maxChunkPayload) {
            return fail(offset, "a chunk has an impossible length");
        }
        // The check above left at least 4 bytes, so the subtraction can't wrap. With 20 bytes
        // left, a length of 12 just fits (16 against 16) and 13 is torn (16 against 17).
        if (size - offset - 4 < length + 4) {
            droppedTorn_ = true; // the last write was cut short
            break;
        }
        const std::uint8_t* chunk = bytes_.data() + offset;
        ByteRange crcField{chunk + 4 + length, chunk + 8 + length};
        // The length field is part of the checksum, so an altered length is caught as well as
        // altered events.
        if (crcField.littleEndian(4) != chunkChecksum(chunk, 4 + length)) {
            return fail(offset, "a chunk's checksum does not match");
        }
        const std::uint8_t* at = chunk + 4;
        const std::uint8_t* end = at + length;
        // An event must lie within one chunk, since decoding is bounded by end. A frame may spread
        // over several chunks.
        while (at < end) {
            // endsCleanly_ outlives the chunk, so an event in a later chunk is refused too.
            if (endsCleanly_) {
                return fail(static_cast<std::size_t>(at - bytes_.data()),
                            "events follow the end of the session");
            }
            Event event;
            if (!decodeEvent(at, end, event)) {
                return fail(static_cast<std::size_t>(at - bytes_.data()), "an event is malformed");
            }
            if (event.tag == EventTag::FrameEnd || event.tag == EventTag::SessionEnd) {
                frameCount_ += event.tag == EventTag::FrameEnd ? 1 : 0;
                endsCleanly_ = event.tag == EventTag::SessionEnd;
                // SessionEnd moves the stop as well, so next hands it out as the last event, along
                // with any events between it and the last FrameEnd.
                stopAt_ = static_cast<std::size_t>(at - bytes_.data());
            }
            lastEventEnd = static_cast<std::size_t>(at - bytes_.data());
        }
        offset += length + chunkOverhead;
    }
    // Events after the last whole frame belong to a frame that was cut off.
    droppedTorn_ = droppedTorn_ || lastEventEnd > stopAt_;
    return true;
}

// The caller passes the cursor in: next gives the members and so advances, peek gives copies. On
// false for the end of the events, event is left untouched.
bool SessionReader::nextFrom(std::size_t& chunk, std::size_t& position, Event& event) const {
    for (;;) {
        if (position >= stopAt_ || chunk + 4 > bytes_.size()) {
            return false;
        }
        std::size_t length = 0;
        for (int i = 0; i < 4; ++i) {
            length |= std::size_t{bytes_[chunk + static_cast<std::size_t>(i)]} << (8 * i);
        }
        const std::size_t payloadEnd = chunk + 4 + length;
        if (position < payloadEnd) {
            // Every chunk before stopAt_ was checked whole, so this stays inside it.
            const std::uint8_t* at = bytes_.data() + position;
            if (!decodeEvent(at, bytes_.data() + payloadEnd, event)) {
                return false;
            }
            position = static_cast<std::size_t>(at - bytes_.data());
            return true;
        }
        // Steps over the CRC to the next length field. A chunk at 40 with length 9 has its payload
        // end at 53, the next chunk at 57 and that chunk's payload at 61. The loop then tests
        // stopAt_ again before reading there.
        chunk = payloadEnd + 4;
        position = chunk + 4;
    }
}

bool SessionReader::next(Event& event) {
    return nextFrom(chunk_, position_, event);
}

bool SessionReader::peek(Event& event) const {
    std::size_t chunk = chunk_;
    std::size_t position = position_;
    return nextFrom(chunk, position, event);
}

} // namespace session
