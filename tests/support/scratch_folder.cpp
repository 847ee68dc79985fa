#include "tests/support/scratch_folder.h"

#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Folders made by this process so far: two threads never try the same name.
std::atomic<unsigned> foldersMade{0};

// 64 random bits in hex: processes started side by side (under node all with
// the same process id) never try the same name either.
std::string randomPart() {
    std::random_device device;
    const std::uint64_t bits = (std::uint64_t{device()} << 32) | device();
    static const char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 0; i < 16; ++i) {
        text[static_cast<std::size_t>(i)] = digits[(bits >> (4 * i)) & 0xF];
    }
    return text;
}

} // namespace

ScratchFolder::ScratchFolder(const char* stem) {
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) {
        return;
    }
    // A name already there (a folder left by a killed run) is passed over; any
    // other failure to make the folder leaves path() empty.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const fs::path candidate =
            base / (std::string(stem) + "-" + std::to_string(++foldersMade) + "-" + randomPart());
        if (fs::create_directory(candidate, error)) {
            fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, error);
            path_ = candidate;
            return;
        }
        if (error && error != std::errc::file_exists) {
            return;
        }
    }
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) {
        fs::remove_all(path_, ignored);
    }
}

const fs::path& programScratchFolder() {
    static const ScratchFolder folder("vantorel-test-program");
    return folder.path();
}
