/*
 * Folds the listed content files into one running hash, so their order matters. Both entry points
 * share that loop and differ only in how a listed name becomes a path to read. The listed name is
 * hashed, not the resolved path, so the folder's location does not count.
 */
#include "platform/sdl/content_fingerprint.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/content_list.h"
#include "platform/sdl/content_files.h"

namespace {

constexpr std::uint64_t fnvOffset = 0xCBF29CE484222325ull;
constexpr std::uint64_t fnvPrime = 0x100000001B3ull;

void hashBytes(std::uint64_t& hash, const void* bytes, std::size_t count) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < count; ++i) {
        // XOR before multiplying is the FNV-1a order; the unsigned product wraps modulo 2^64.
        hash = (hash ^ p[i]) * fnvPrime;
    }
}

void hashSize(std::uint64_t& hash, std::uint64_t size) {
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) {
        // Shifts give the same bytes on any byte order: 258 becomes 2, 1 and six zeros.
        bytes[i] = static_cast<unsigned char>(size >> (8 * i));
    }
    hashBytes(hash, bytes, sizeof bytes);
}

// One file: its bytes are read once, then hashed after its size.
void hashFile(std::uint64_t& hash, const char* name, const std::string& resolvedPath,
              std::vector<char>& contents) {
    hashBytes(hash, name, std::strlen(name) + 1);
    std::ifstream in(content_files::pathFromUtf8(resolvedPath), std::ios::binary);
    contents.clear();
    char buffer[1 << 14];
    // A short last block fails the read but still has a count: 20000 bytes arrive as 16384, then
    // 3616.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        contents.insert(contents.end(), buffer, buffer + in.gcount());
    }
    // A failed open or a read error leaves eof unset; bytes already read are then not hashed.
    if (!in.eof()) {
        hashSize(hash, ~std::uint64_t{0}); // unreadable: a size no file has
        return;
    }
    hashSize(hash, contents.size());
    hashBytes(hash, contents.data(), contents.size());
}

template <typename Resolve> std::uint64_t fingerprintOf(Resolve resolve) {
    std::uint64_t hash = fnvOffset;
    std::vector<char> contents;
    for (const char* name : content_list::programFiles) {
        hashFile(hash, name, resolve(name), contents);
    }
    return hash;
}

} // namespace

namespace content_files {

std::uint64_t fingerprintIn(const std::filesystem::path& root) {
    return fingerprintOf([&root](const char* name) { return resolveIn(root, name); });
}

std::uint64_t fingerprint() {
    return fingerprintOf([](const char* name) { return resolve(name); });
}

} // namespace content_files
