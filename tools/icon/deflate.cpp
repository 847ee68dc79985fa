/*
 * Compresses bytes into a zlib stream: two header bytes, one deflate block with fixed Huffman
 * codes, and an Adler-32 checksum of the uncompressed input. deflateFixed walks the input once,
 * finds earlier occurrences through hash chains and takes the longest match it meets at once,
 * without testing whether a later start would do better. Codes pass through BitWriter, which holds
 * back a partial byte, so it must be flushed before the checksum is appended to the same vector.
 */
#include "tools/icon/deflate.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace icon {
namespace {

constexpr int windowSize = 32768;
constexpr int minMatch = 3;
constexpr int maxMatch = 258;
// Bounds the work on repetitive input, where one hash chain can grow very long; a higher value
// trades time for possibly longer matches.
constexpr int maxChain = 128; // candidates tried per position
constexpr int hashBits = 15;

// Entry i belongs to symbol 257 + i. Length 258 has its own entry without extra bits, though 227
// plus five extra bits could also reach it.
constexpr std::array<int, 29> lengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                            15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                            67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> lengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> distanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> distanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                               6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Bits go out least significant first, as deflate packs them.
class BitWriter {
  public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void bits(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            bit((value >> i) & 1u);
        }
    }
    // Huffman codes go out most significant bit first.
    void code(std::uint32_t value, int length) {
        for (int i = length - 1; i >= 0; --i) {
            bit((value >> i) & 1u);
        }
    }
    // Pads the last byte with zero bits and does nothing on a byte boundary. Called from outside
    // in mid-block, it would put padding between codes.
    void flush() {
        if (used_ > 0) {
            out_.push_back(current_);
            current_ = 0;
            used_ = 0;
        }
    }

  private:
    void bit(std::uint32_t b) {
        current_ = static_cast<std::uint8_t>(current_ | (b << used_));
        if (++used_ == 8) {
            flush();
        }
    }
    // Held by reference, so the vector must outlive the writer.
    std::vector<std::uint8_t>& out_;
    std::uint8_t current_ = 0;
    int used_ = 0;
};

// The fixed literal/length code of a symbol 0..287.
void writeSymbol(BitWriter& writer, int symbol) {
    // The four ranges follow deflate's fixed table: symbol 65 is sent as 0x71 in 8 bits, symbol
    // 256 as seven zero bits.
    if (symbol < 144) {
        writer.code(0x30u + static_cast<std::uint32_t>(symbol), 8);
    } else if (symbol < 256) {
        writer.code(0x190u + static_cast<std::uint32_t>(symbol - 144), 9);
    } else if (symbol < 280) {
        writer.code(static_cast<std::uint32_t>(symbol - 256), 7);
    } else {
        writer.code(0xC0u + static_cast<std::uint32_t>(symbol - 280), 8);
    }
}

// Both searches run down from the largest base and need length >= 3 and distance >= 1 to stop.
// Length 20 at distance 100 becomes symbol 269 with extra value 1 in 2 bits, then distance code 13
// with extra value 3 in 5 bits.
void writeMatch(BitWriter& writer, int length, int distance) {
    int l = 28;
    while (lengthBase[static_cast<std::size_t>(l)] > length) {
        --l;
    }
    writeSymbol(writer, 257 + l);
    writer.bits(static_cast<std::uint32_t>(length - lengthBase[static_cast<std::size_t>(l)]),
                lengthExtra[static_cast<std::size_t>(l)]);
    int d = 29;
    while (distanceBase[static_cast<std::size_t>(d)] > distance) {
        --d;
    }
    writer.code(static_cast<std::uint32_t>(d), 5);
    writer.bits(static_cast<std::uint32_t>(distance - distanceBase[static_cast<std::size_t>(d)]),
                distanceExtra[static_cast<std::size_t>(d)]);
}

// Reads three bytes, so i + 2 must lie inside data; both callers test this first. The top 15 bits
// of the product index the head table.
std::uint32_t hashAt(const std::vector<std::uint8_t>& data, std::size_t i) {
    const std::uint32_t v = static_cast<std::uint32_t>(data[i]) << 16 |
                            static_cast<std::uint32_t>(data[i + 1]) << 8 | data[i + 2];
    return (v * 2654435761u) >> (32 - hashBits);
}

std::uint32_t adler32(const std::vector<std::uint8_t>& data) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : data) {
        // Reducing both sums at each byte keeps them below 65521, so they cannot overflow and each
        // fits its 16-bit half.
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    return b << 16 | a;
}

void deflateFixed(const std::vector<std::uint8_t>& data, BitWriter& writer) {
    writer.bits(1, 1); // the final block
    writer.bits(1, 2); // fixed Huffman codes
    // head holds the newest position for each hash and previous links a position to the next older
    // one; -1 ends a chain.
    std::vector<int> head(std::size_t{1} << hashBits, -1);
    std::vector<int> previous(data.size(), -1);
    const auto insert = [&](std::size_t i) {
        if (i + minMatch <= data.size()) {
            const std::uint32_t h = hashAt(data, i);
            previous[i] = head[h];
            head[h] = static_cast<int>(i);
        }
    };
    std::size_t i = 0;
    while (i < data.size()) {
        int bestLength = 0;
        int bestDistance = 0;
        if (i + minMatch <= data.size()) {
            const int limit = static_cast<int>(std::min<std::size_t>(maxMatch, data.size() - i));
            int candidate = head[hashAt(data, i)];
            for (int tries = 0; candidate >= 0 && tries < maxChain; ++tries) {
                const int distance = static_cast<int>(i) - candidate;
                // Candidates only get older along a chain, so the first one out of reach ends the
                // search.
                if (distance > windowSize) {
                    break;
                }
                int length = 0;
                // The match may run past i into the bytes being coded, which deflate allows: five
                // equal bytes become one literal and a match of length 4 at distance 1.
                while (length < limit && data[static_cast<std::size_t>(candidate + length)] ==
                                             data[i + static_cast<std::size_t>(length)]) {
                    ++length;
                }
                // The strict comparison keeps the nearer of two equally long matches, whose
                // distance never needs more extra bits.
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = distance;
                    if (length == limit) {
                        break;
                    }
                }
                candidate = previous[static_cast<std::size_t>(candidate)];
            }
        }
        // Different triples can share a hash, so a candidate may match fewer than 3 bytes; such a
        // position goes out as a literal.
        if (bestLength >= minMatch) {
            writeMatch(writer, bestLength, bestDistance);
            // Positions inside the match are indexed too, so later matches can start at them.
            for (int k = 0; k < bestLength; ++k) {
                insert(i + static_cast<std::size_t>(k));
            }
            i += static_cast<std::size_t>(bestLength);
        } else {
            writeSymbol(writer, data[i]);
            insert(i);
            ++i;
        }
    }
    writeSymbol(writer, 256); // end of block
    writer.flush();
}

} // namespace

std::vector<std::uint8_t> zlibCompress(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out = {0x78, 0x01}; // deflate, 32 KiB window; 0x7801 % 31 == 0
    BitWriter writer(out);
    deflateFixed(data, writer);
    const std::uint32_t check = adler32(data);
    // zlib stores the checksum with its highest byte first. Empty input gives 00 00 00 01.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(check >> shift));
    }
    return out;
}

} // namespace icon
