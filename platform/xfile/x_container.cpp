/*
 * Opens an X file: openXContainer reads the 16-byte header for encoding, float width and
 * compression, and passes a compressed body on to inflateMszip. Such a body is a 4-byte total
 * followed by blocks, each a deflate stream of its own that may refer back to the output of the
 * block before it. One zlib stream is reset for each block and given that output as its
 * dictionary. Failures return false with the reason in error.
 */
#include "platform/xfile/x_container.h"

#include "platform/xfile/x_bytes.h"

#include <zlib.h>

#include <cstring>

namespace xfile {
namespace {

constexpr std::size_t headerBytes = 16;
constexpr std::size_t dictionaryBytes = 32768; // the deflate window

// Does no length check; openXContainer makes sure of 16 bytes first, enough for the last word at
// offset 12.
bool headerField(std::span<const std::uint8_t> file, std::size_t at, const char* word) {
    return std::memcmp(file.data() + at, word, 4) == 0;
}

// One raw deflate stream that must inflate to exactly out.size() bytes.
bool inflateBlock(z_stream& stream, std::span<const std::uint8_t> deflated,
                  std::span<const std::uint8_t> dictionary, std::span<std::uint8_t> out) {
    if (inflateReset(&stream) != Z_OK) {
        return false;
    }
    // The reset also forgets the earlier output, so the dictionary is set again each time, after
    // the reset and before inflate. It is empty for the first block.
    if (!dictionary.empty() && inflateSetDictionary(&stream, dictionary.data(),
                                                    static_cast<uInt>(dictionary.size())) != Z_OK) {
        return false;
    }
    stream.next_in = const_cast<Bytef*>(deflated.data());
    stream.avail_in = static_cast<uInt>(deflated.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    // Z_OK and Z_BUF_ERROR are let through because inflate may stop when the output is full,
    // before it has read the end marker of the stream.
    if (result != Z_STREAM_END && result != Z_OK && result != Z_BUF_ERROR) {
        return false;
    }
    if (stream.avail_out != 0) {
        return false; // the block holds fewer bytes than it claims
    }
    if (result != Z_STREAM_END) {
        // The output is full; the stream must end here and not hold more.
        std::uint8_t extra = 0;
        // One spare byte lets inflate go on to the end marker. If the stream holds more data, it
        // lands in extra and avail_out drops to 0, so the block is refused.
        stream.next_out = &extra;
        stream.avail_out = 1;
        return inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.avail_out == 1;
    }
    return true;
}

// Ends the zlib state on every return path, and only if it was started. Copying is off because two
// owners would end the same state twice.
struct InflateStream {
    z_stream stream{};
    bool ready = false;
    // Negative window bits select raw deflate, without the zlib header and checksum.
    InflateStream() { ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK; }
    ~InflateStream() {
        if (ready) {
            inflateEnd(&stream);
        }
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
};

} // namespace

bool inflateMszip(std::span<const std::uint8_t> stored, std::vector<std::uint8_t>& out,
                  std::string& error) {
    out.clear();
    if (stored.size() < 4) {
        error = "compressed file: missing size";
        return false;
    }
    const std::uint32_t total = loadU32(stored.data());
    // The stated total includes the 16 header bytes, so 116 means 100 bytes of output. The first
    // test keeps the subtraction from wrapping.
    if (total < headerBytes || total - headerBytes > maxInflatedBytes) {
        error = "compressed file: implausible inflated size " + std::to_string(total);
        return false;
    }
    const std::size_t expected = total - headerBytes;
    InflateStream inflater;
    if (!inflater.ready) {
        error = "compressed file: cannot start inflating";
        return false;
    }
    std::size_t at = 4;
    std::size_t previousStart = 0;
    while (at < stored.size()) {
        // Two 16-bit sizes and the letters CK. Having all six here also makes the look at
        // stored[at + 1] below stay in range.
        if (stored.size() - at < 6) {
            error = "compressed file: truncated block header at byte " + std::to_string(at + 16);
            return false;
        }
        const std::size_t inflatedSize = loadU16(stored.data() + at);
        const std::size_t storedSize = loadU16(stored.data() + at + 2);
        at += 4;
        // storedSize counts the two letters, so 2 is the least it can be and the deflate data is
        // storedSize - 2 bytes long. Offsets in messages add 16 to count from the start of the
        // file.
        if (storedSize < 2 || storedSize > stored.size() - at || stored[at] != 'C' ||
            stored[at + 1] != 'K') {
            error = "compressed file: bad block at byte " + std::to_string(at + 16);
            return false;
        }
        // Tested before the resize, so out never grows past expected and this subtraction can't
        // wrap.
        if (inflatedSize > expected - out.size()) {
            error = "compressed file: blocks inflate past the stated size";
            return false;
        }
        const std::size_t start = out.size();
        // May move the buffer, so the dictionary span has to be formed after it.
        out.resize(start + inflatedSize);
        // The dictionary is the previous block's output, cut to its last 32768 bytes. With
        // previousStart 0 and start 40000 it begins at 7232; with start 32768 it begins at 0.
        const std::size_t dictionaryStart =
            start - previousStart > dictionaryBytes ? start - dictionaryBytes : previousStart;
        const std::span<const std::uint8_t> dictionary(out.data() + dictionaryStart,
                                                       start - dictionaryStart);
        if (!inflateBlock(inflater.stream, stored.subspan(at + 2, storedSize - 2), dictionary,
                          std::span<std::uint8_t>(out.data() + start, inflatedSize))) {
            error = "compressed file: corrupt block at byte " + std::to_string(at + 16);
            return false;
        }
        previousStart = start;
        at += storedSize;
    }
    // Catches a file whose blocks run out early; too much output was refused in the loop.
    if (out.size() != expected) {
        error = "compressed file: inflated " + std::to_string(out.size()) +
                " bytes where the file states " + std::to_string(expected);
        return false;
    }
    return true;
}

bool openXContainer(std::span<const std::uint8_t> file, XBody& body, std::string& error) {
    if (file.size() < headerBytes || !headerField(file, 0, "xof ")) {
        error = "not an X file (no \"xof \" header)";
        return false;
    }
    if (headerField(file, 12, "0032")) {
        body.floatBytes = 4;
    } else if (headerField(file, 12, "0064")) {
        body.floatBytes = 8;
    } else {
        error = "X header: unknown float size";
        return false;
    }
    const bool text = headerField(file, 8, "txt ") || headerField(file, 8, "tzip");
    const bool binary = headerField(file, 8, "bin ") || headerField(file, 8, "bzip");
    if (!text && !binary) {
        error = "X header: unknown format word";
        return false;
    }
    body.encoding = text ? XEncoding::Text : XEncoding::Binary;
    body.compressed = headerField(file, 8, "tzip") || headerField(file, 8, "bzip");
    // A view into the caller's bytes, not a copy, so file must outlive body. For an uncompressed
    // file this is the content itself, and body.inflated is left untouched.
    body.stored = file.subspan(headerBytes);
    if (body.compressed) {
        return inflateMszip(body.stored, body.inflated, error);
    }
    return true;
}

} // namespace xfile
