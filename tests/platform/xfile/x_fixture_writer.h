/*
 * Builds X file content through chained calls, each of which appends the same piece to a text body
 * and to a binary token body, so the two stay in step. Calls must come in file order, and each
 * open needs its own close, since nesting is not checked. At the end text() and binary() put the
 * 16-byte file header in front. For a compressed file, pass textBody() or binaryBody() to
 * compressMszip instead, which writes its own header.
 */
#pragma once
// Writes one small X file twice at once, as text and as binary tokens, so a
// test can check that both encodings read to the same mesh. Also the MSZIP
// container around either, with a chosen block size.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace xfixture {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Appends by resize and copy (GCC 12 warns falsely on vector::insert of bytes).
inline void append(Bytes& to, const void* data, std::size_t size) {
    // The old size is where the new bytes start, so it must be read before the resize.
    const std::size_t at = to.size();
    to.resize(at + size);
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (size > 0) {
        std::memcpy(to.data() + at, data, size);
    }
}

class DualWriter {
  public:
    // Only 64 selects doubles in the binary form; any other value writes 32-bit floats. The text
    // form is the same either way.
    explicit DualWriter(int floatBits = 32) : floatBits_(floatBits) {}

    // "type name {"; an empty name writes none.
    DualWriter& open(std::string_view type, std::string_view name = {}) {
        text_ += std::string(type) + (name.empty() ? "" : " " + std::string(name)) + " {\n";
        word(TokenName);
        counted(type);
        if (!name.empty()) {
            word(TokenName);
            counted(name);
        }
        word(TokenOpenBrace);
        return *this;
    }
    DualWriter& close() {
        text_ += "}\n";
        word(TokenCloseBrace);
        return *this;
    }
    // The text ends every number with a semicolon, while the binary form states a count and then
    // the bare values. {3, 0} becomes "3;0;" in text, and token 6, count 2, 3, 0 in binary.
    DualWriter& ints(std::initializer_list<std::uint32_t> values) {
        for (std::uint32_t v : values) {
            text_ += std::to_string(v) + ";";
        }
        text_ += "\n";
        word(TokenIntegerList);
        dword(static_cast<std::uint32_t>(values.size()));
        for (std::uint32_t v : values) {
            dword(v);
        }
        return *this;
    }
    DualWriter& floats(std::initializer_list<double> values) {
        for (double v : values) {
            char number[32];
            // Nine significant digits are enough to tell any two 32-bit floats apart. The longest
            // result, with sign and exponent, fits the buffer easily.
            std::snprintf(number, sizeof number, "%.9g;", v);
            text_ += number;
        }
        text_ += "\n";
        word(TokenFloatList);
        dword(static_cast<std::uint32_t>(values.size()));
        for (double v : values) {
            if (floatBits_ == 64) {
                std::uint64_t bits;
                std::memcpy(&bits, &v, 8);
                // The low half goes first, which together with dword() gives the eight bytes in
                // little-endian order.
                dword(static_cast<std::uint32_t>(bits));
                dword(static_cast<std::uint32_t>(bits >> 32));
            } else {
                const float f = static_cast<float>(v);
                std::uint32_t bits;
                std::memcpy(&bits, &f, 4);
                dword(bits);
            }
        }
        return *this;
    }
    // The value is copied without escaping, so a quote inside it would end the string early in the
    // text form only.
    DualWriter& string(std::string_view value) {
        text_ += "\"" + std::string(value) + "\";\n";
        word(TokenString);
        counted(value);
        word(TokenSemicolon);
        return *this;
    }
    DualWriter& reference(std::string_view name) {
        text_ += "{ " + std::string(name) + " }\n";
        word(TokenOpenBrace);
        word(TokenName);
        counted(name);
        word(TokenCloseBrace);
        return *this;
    }
    // "template name { <guid> DWORD member; }"
    DualWriter& declareTemplate(std::string_view name, std::string_view member) {
        text_ += "template " + std::string(name) +
                 " {\n <12345678-1234-1234-1234-123456789abc>\n DWORD " + std::string(member) +
                 ";\n}\n";
        word(TokenTemplate);
        word(TokenName);
        counted(name);
        word(TokenOpenBrace);
        word(TokenGuid);
        // These bytes, 0x10 to 0x1F, fill the sixteen places of a GUID but do not spell the one in
        // the text, so the two forms agree in structure, not in this value.
        for (int i = 0; i < 16; ++i) {
            binary_.push_back(static_cast<std::uint8_t>(0x10 + i));
        }
        word(TokenDword);
        word(TokenName);
        counted(member);
        word(TokenSemicolon);
        word(TokenCloseBrace);
        return *this;
    }

    // The header always says 0032 here, as the number size applies to binary floats and text has
    // none.
    Bytes text() const { return bytesOf("xof 0303txt 0032\n" + text_); }
    Bytes binary() const {
        Bytes file = bytesOf(floatBits_ == 64 ? "xof 0303bin 0064" : "xof 0303bin 0032");
        append(file, binary_.data(), binary_.size());
        return file;
    }
    const std::string& textBody() const { return text_; }
    const Bytes& binaryBody() const { return binary_; }

  private:
    // These values go into the file as they stand, so they must match the binary X format's token
    // numbers.
    enum : std::uint16_t {
        TokenName = 1,
        TokenString = 2,
        TokenGuid = 5,
        TokenIntegerList = 6,
        TokenFloatList = 7,
        TokenOpenBrace = 10,
        TokenCloseBrace = 11,
        TokenSemicolon = 20,
        TokenTemplate = 31,
        TokenDword = 41,
    };
    // Low byte first whatever the host's byte order: 31 is written as 1F 00.
    void word(std::uint16_t w) {
        binary_.push_back(static_cast<std::uint8_t>(w));
        binary_.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    void dword(std::uint32_t d) {
        for (int i = 0; i < 4; ++i) {
            binary_.push_back(static_cast<std::uint8_t>(d >> (8 * i)));
        }
    }
    // A 32-bit length, then the characters with no terminator: "Hull" takes eight bytes.
    void counted(std::string_view s) {
        dword(static_cast<std::uint32_t>(s.size()));
        append(binary_, s.data(), s.size());
    }

    int floatBits_;
    std::string text_;
    Bytes binary_;
};

// An MSZIP container: header with formatWord ("tzip" or "bzip"), the total
// size, then blocks of at most blockBytes, each deflated with the previous
// block as its dictionary.
inline Bytes compressMszip(const Bytes& body, const char* formatWord, std::size_t blockBytes,
                           const char* floatSize = "0032") {
    Bytes file = bytesOf(std::string("xof 0303") + formatWord + floatSize);
    // The size after unpacking, with the 16-byte header counted in but not this field: a body of
    // 100 bytes gives 116.
    const std::uint32_t total = static_cast<std::uint32_t>(body.size() + 16);
    for (int i = 0; i < 4; ++i) {
        file.push_back(static_cast<std::uint8_t>(total >> (8 * i)));
    }
    // blockBytes must be at least 1, or start never advances, and at most 65535, as the block
    // header keeps sizes in 16 bits. A body of 100 with blocks of 40 gives 40, 40 and 20.
    for (std::size_t start = 0; start < body.size(); start += blockBytes) {
        const std::size_t size = std::min(blockBytes, body.size() - start);
        z_stream z{};
        // Negative window bits ask for raw deflate, without zlib's own header and checksum.
        if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw std::runtime_error("deflateInit2");
        }
        if (start > 0) {
            // start is a multiple of blockBytes, so this is exactly the previous block. The
            // dictionary has to be set before deflate sees any input.
            const std::size_t from = start - std::min<std::size_t>(start, blockBytes);
            deflateSetDictionary(&z, body.data() + from, static_cast<uInt>(start - from));
        }
        // Room for the worst case, so that a single call with Z_FINISH can complete the block;
        // anything but Z_STREAM_END is an error.
        Bytes block(deflateBound(&z, static_cast<uLong>(size)) + 16);
        z.next_in = const_cast<Bytef*>(body.data() + start);
        z.avail_in = static_cast<uInt>(size);
        z.next_out = block.data();
        z.avail_out = static_cast<uInt>(block.size());
        if (deflate(&z, Z_FINISH) != Z_STREAM_END) {
            throw std::runtime_error("deflate");
        }
        const std::size_t used = block.size() - z.avail_out;
        deflateEnd(&z);
        // The stored size includes the two signature bytes "CK" as well as the deflated data, but
        // not the two size fields before them.
        const std::size_t stored = used + 2;
        const std::uint8_t header[6] = {static_cast<std::uint8_t>(size),
                                        static_cast<std::uint8_t>(size >> 8),
                                        static_cast<std::uint8_t>(stored),
                                        static_cast<std::uint8_t>(stored >> 8),
                                        'C',
                                        'K'};
        append(file, header, sizeof header);
        append(file, block.data(), used);
    }
    return file;
}

} // namespace xfixture
