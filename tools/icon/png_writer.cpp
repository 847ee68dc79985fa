/*
 * Turns an RGBA image into the bytes of a PNG file and writes them out. encodePng tries the
 * filters of filterRow on each row, keeps the one filteredCost rates lowest, and joins the rows
 * into one buffer for zlibCompress. putChunk then frames header, compressed data and end mark with
 * length and checksum. writePng puts the finished bytes on disk, so nothing is opened until
 * encoding is done.
 */
#include "tools/icon/png_writer.h"

#include "tools/icon/deflate.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace icon {
namespace {

// The table holds the effect of eight single-bit steps for each byte value and is built on the
// first call. The register starts with all bits set and is inverted at the end, as PNG readers
// expect.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        c = table[(c ^ data[i]) & 0xFFu] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// The length counts the body alone, while the checksum covers the type and the body but not the
// length. type + 4 leaves out the literal's terminating zero.
void putChunk(std::vector<std::uint8_t>& out, const char (&type)[5],
              const std::vector<std::uint8_t>& body) {
    putBigEndian(out, static_cast<std::uint32_t>(body.size()));
    // Kept as an index because the inserts below may move the vector's storage.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    putBigEndian(out, crc32(out.data() + start, out.size() - start));
}

// Picks the neighbour closest to a + b - c. Ties go to a, then b, then c, an order the decoder
// shares and that must not change. With a = 10, b = 20, c = 12 the estimate is 18, the distances
// are 8, 2 and 6, and b is returned.
std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return static_cast<std::uint8_t>(a);
    }
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// Row y filtered with filter type 0..4 (None, Sub, Up, Average, Paeth).
std::vector<std::uint8_t> filterRow(const RgbaImage& image, int y, int type) {
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * stride;
    const std::uint8_t* above = y > 0 ? row - stride : nullptr;
    std::vector<std::uint8_t> out(stride);
    for (std::size_t i = 0; i < stride; ++i) {
        // Four bytes back is the same channel of the pixel to the left. Neighbours outside the
        // image count as 0, and all come from the unfiltered image, which the decoder will have
        // restored by then.
        const int a = i >= 4 ? row[i - 4] : 0;
        const int b = above ? above[i] : 0;
        const int c = (above && i >= 4) ? above[i - 4] : 0;
        int predictor = 0;
        switch (type) {
        case 1:
            predictor = a;
            break;
        case 2:
            predictor = b;
            break;
        case 3:
            predictor = (a + b) / 2;
            break;
        case 4:
            predictor = paeth(a, b, c);
            break;
        default:
            break;
        }
        // Wraps modulo 256: 5 - 10 is stored as 251, and the decoder's addition wraps back to 5.
        out[i] = static_cast<std::uint8_t>(row[i] - predictor);
    }
    return out;
}

// Reads each byte as a signed difference, so 251 costs 5, not 251.
long filteredCost(const std::vector<std::uint8_t>& row) {
    long sum = 0;
    for (const std::uint8_t byte : row) {
        sum += byte < 128 ? byte : 256 - byte;
    }
    return sum;
}

} // namespace

std::vector<std::uint8_t> encodePng(const RgbaImage& image) {
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < image.height; ++y) {
        int bestType = 0;
        std::vector<std::uint8_t> best = filterRow(image, y, 0);
        long bestCost = filteredCost(best);
        for (int type = 1; type <= 4; ++type) {
            std::vector<std::uint8_t> candidate = filterRow(image, y, type);
            const long cost = filteredCost(candidate);
            // Strictly less, so on a tie the lower filter type stays and the output is repeatable.
            if (cost < bestCost) {
                bestType = type;
                bestCost = cost;
                best = std::move(candidate);
            }
        }
        // Each row is led by its filter type, making it width * 4 + 1 bytes: a 16 x 16 image gives
        // 1040 bytes.
        raw.push_back(static_cast<std::uint8_t>(bestType));
        raw.insert(raw.end(), best.begin(), best.end());
    }

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putBigEndian(header, static_cast<std::uint32_t>(image.width));
    putBigEndian(header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, adaptive, no interlace
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", zlibCompress(raw));
    putChunk(out, "IEND", {});
    return out;
}

bool writePng(const RgbaImage& image, const std::string& path) {
    const std::vector<std::uint8_t> bytes = encodePng(image);
    // Binary mode keeps the newline bytes in the signature and data from being translated on
    // Windows.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error shows up before fail() is asked. A failed
    // open also ends in false.
    file.close();
    return !file.fail();
}

} // namespace icon
