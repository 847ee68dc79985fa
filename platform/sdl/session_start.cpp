// BeginSession: the header this program would write (format and program
// version, window and screen size, the fingerprint of its content files),
// then the recording or the replay opened against it.
#include "platform/sdl/content_files.h"
#include "platform/session.h"
#include "platform/session/session_journal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr std::uint64_t fnvOffset = 0xCBF29CE484222325ull;
constexpr std::uint64_t fnvPrime = 0x100000001B3ull;

void hashBytes(std::uint64_t& hash, const void* bytes, std::size_t count) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < count; ++i) {
        hash = (hash ^ p[i]) * fnvPrime;
    }
}

// FNV-1a over every file under Content/, in path order: its path, its size
// and its bytes. Two trees agree exactly when the program would load the same.
std::uint64_t contentFingerprint() {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(content_files::resolve("Content/any")).parent_path();
    std::error_code error;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error)) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    std::uint64_t hash = fnvOffset;
    std::vector<char> buffer(1 << 16);
    for (const fs::path& file : files) {
        const std::string relative = file.lexically_relative(root).generic_string();
        hashBytes(hash, relative.c_str(), relative.size() + 1);
        std::ifstream in(file, std::ios::binary);
        std::uint64_t size = 0;
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) ||
               in.gcount() > 0) {
            const auto count = static_cast<std::size_t>(in.gcount());
            hashBytes(hash, buffer.data(), count);
            size += count;
        }
        hashBytes(hash, &size, sizeof size);
    }
    return hash;
}

std::uint16_t clampToField(int v) {
    return static_cast<std::uint16_t>(std::clamp(v, 0, 0xFFFF));
}

} // namespace

bool BeginSession(const SessionRequest& request) {
    session::resetSession();
    if (request.mode == SessionMode::Live) {
        return true;
    }
    session::FileHeader header;
    header.formatVersion = session::formatVersion;
    header.clientWidth = clampToField(request.clientWidth);
    header.clientHeight = clampToField(request.clientHeight);
    header.screenWidth = clampToField(GetSystemMetrics(SM_CXSCREEN));
    header.screenHeight = clampToField(GetSystemMetrics(SM_CYSCREEN));
    header.contentFingerprint = contentFingerprint();
    std::snprintf(header.programVersion, sizeof header.programVersion, "%s", VANTOREL_VERSION);
    return request.mode == SessionMode::Record ? session::beginRecording(request.path, header)
                                               : session::beginReplay(request.path, header);
}
