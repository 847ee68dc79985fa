// Finding the folder that holds Content/, and saying where a content file was
// looked for when it cannot be loaded.
#include "platform/sdl/content_files.h"

#include "platform/sdl/executable_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>

namespace content_files {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view contentPrefix = "Content/";

bool holdsContent(const fs::path& folder) {
    std::error_code error;
    return fs::is_directory(folder / "Content", error);
}

bool namesContent(const char* path) {
    return path != nullptr && std::string_view(path).starts_with(contentPrefix);
}

fs::path workingDirectory() {
    std::error_code error;
    fs::path here = fs::current_path(error);
    return error ? fs::path(".") : here;
}

const fs::path& processRoot() {
    static const fs::path root = findContentRoot(workingDirectory(), executableFolder());
    return root;
}

// Why a file cannot be used, from what is on disk.
std::string problemWith(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(pathFromUtf8(path), error);
    if (!fs::exists(status)) {
        return "no such file";
    }
    if (!fs::is_regular_file(status)) {
        return "not a regular file";
    }
    if (access(path.c_str(), R_OK) != 0) {
        return std::strerror(errno);
    }
    return "its contents could not be loaded";
}

} // namespace

std::string utf8Path(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path pathFromUtf8(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

fs::path findContentRoot(const fs::path& workingDirectory, const fs::path& exeFolder) {
    if (holdsContent(workingDirectory)) {
        return workingDirectory;
    }
    if (exeFolder.empty()) {
        return {};
    }
    for (fs::path folder = exeFolder; !folder.empty(); folder = folder.parent_path()) {
        if (holdsContent(folder)) {
            return folder;
        }
        if (folder == folder.root_path()) {
            break;
        }
    }
    const fs::path installed = (exeFolder / ".." / "share" / "vantorel").lexically_normal();
    return holdsContent(installed) ? installed : fs::path();
}

std::string resolveIn(const fs::path& root, const char* path) {
    if (!namesContent(path) || root.empty()) {
        return path != nullptr ? std::string(path) : std::string();
    }
    return utf8Path((root / pathFromUtf8(path)).make_preferred());
}

std::string resolve(const char* path) {
    return resolveIn(processRoot(), path);
}

void reportUnreadable(const char* path, const std::string& resolvedPath) {
    if (!namesContent(path)) {
        return;
    }
    const fs::path here = workingDirectory();
    std::error_code error;
    fs::path full = fs::absolute(pathFromUtf8(resolvedPath), error);
    if (error) {
        full = pathFromUtf8(resolvedPath);
    }
    std::fprintf(stderr, "Cannot load %s (%s); working directory: %s\n",
                 utf8Path(full.lexically_normal()).c_str(), problemWith(resolvedPath).c_str(),
                 utf8Path(here).c_str());
    std::fflush(stderr);
}

} // namespace content_files
