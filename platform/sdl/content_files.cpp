// Finding the folder whose Content/ holds the program's files, and saying
// where a content file was looked for when it cannot be loaded.
#include "platform/sdl/content_files.h"

#include "platform/content_list.h"
#include "platform/file/regular_file.h"
#include "platform/sdl/executable_folder.h"
#include "platform/xfile/x_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>

namespace content_files {
namespace fs = std::filesystem;

namespace {

// Candidate folders are tested in order until one holds every required file, and the outcome is
// kept for the life of the process. resolve uses it to place names beginning with "Content/" under
// the chosen root, and reportUnreadable uses it again to explain a failed load. The disk checks
// take a std::error_code, so a folder that cannot be examined counts as lacking instead of
// throwing. Paths stay fs::path while they are joined and compared, and become UTF-8 strings for
// callers and messages.
constexpr std::string_view contentPrefix = "Content/";
constexpr std::string_view noContentFolder = "no such folder";

bool namesContent(const char* path) {
    // The match is exact and case-sensitive: "content/a.x" and "./Content/a.x" are both left
    // alone.
    return path != nullptr && std::string_view(path).starts_with(contentPrefix);
}

// 0 when the regular file at path opens for reading, else why not (an errno
// value). Opened, not asked with access(), which takes narrow names only.
int unreadable(const fs::path& path) {
    // Cleared first so that a value left by an earlier call is not taken for this failure; EACCES
    // stands in when the stream fails without setting errno.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    return in ? 0 : (errno != 0 ? errno : EACCES);
}

// Why the file at Content/inside cannot be loaded, or "".
std::string shortcomingOfFile(const fs::path& content, const std::string& inside) {
    std::error_code error;
    const fs::path path = content / pathFromUtf8(inside);
    const fs::file_status status = fs::status(path, error);
    if (error && error != std::errc::no_such_file_or_directory) {
        return "cannot read " + inside + " (" + error.message() + ")"; // a closed folder, a loop
    }
    if (!fs::exists(status)) {
        return "no " + inside;
    }
    if (!fs::is_regular_file(status)) {
        return inside + " is not a regular file";
    }
    if (const int cause = unreadable(path); cause != 0) {
        return "cannot read " + inside + " (" + std::strerror(cause) + ")";
    }
    return {};
}

// The texture files the ship model names, as the model loader finds them:
// beside the model, under Content/. None when the model cannot be read as
// one: the loader then says what is wrong with it.
std::vector<std::string> modelTextures(const fs::path& content) {
    const std::string_view model =
        std::string_view(content_list::shipModel).substr(contentPrefix.size());
    std::vector<std::uint8_t> bytes;
    if (!readRegularFile(utf8Path(content / pathFromUtf8(model)).c_str(), xfile::maxFileBytes,
                         OverLimit::Refuse, bytes)) {
        return {};
    }
    const xfile::XReadResult read = xfile::readXFile(bytes);
    if (!read.ok) {
        return {};
    }
    std::vector<std::string> textures;
    const std::string folder(model.substr(0, model.find_last_of('/') + 1));
    for (const xfile::XMaterial& material : read.mesh.materials) {
        if (material.textureFilename && !material.textureFilename->empty()) {
            const std::string inside = folder + *material.textureFilename;
            if (std::find(textures.begin(), textures.end(), inside) == textures.end()) {
                textures.push_back(inside);
            }
        }
    }
    return textures;
}

// Why folder/Content cannot serve as the program's content: "" when it holds
// every file the program loads (the listed ones, then the textures the model
// names), each a readable regular file.
std::string shortcomingOf(const fs::path& folder) {
    std::error_code error;
    const fs::path content = folder / "Content";
    const fs::file_status status = fs::status(content, error);
    if (error && error != std::errc::no_such_file_or_directory) {
        return "cannot open it (" + error.message() + ")"; // a link loop, a closed parent
    }
    if (!fs::is_directory(status)) {
        return std::string(noContentFolder);
    }
    if (fs::directory_iterator(content, error); error) {
        return "cannot open it (" + error.message() + ")";
    }
    for (const char* file : content_list::programFiles) {
        const std::string inside(std::string_view(file).substr(contentPrefix.size()));
        if (std::string shortcoming = shortcomingOfFile(content, inside); !shortcoming.empty()) {
            return shortcoming;
        }
    }
    for (const std::string& texture : modelTextures(content)) {
        if (std::string shortcoming = shortcomingOfFile(content, texture); !shortcoming.empty()) {
            return shortcoming + ", which the model names";
        }
    }
    return {};
}

// The working directory, the executable's folder and its parents, then the
// installed data folder beside it; a folder reached twice is looked at once.
std::vector<fs::path> candidateFolders(const fs::path& workingDirectory,
                                       const fs::path& executableFolder) {
    std::vector<fs::path> folders = {workingDirectory};
    if (!executableFolder.empty()) {
        for (fs::path folder = executableFolder; !folder.empty(); folder = folder.parent_path()) {
            folders.push_back(folder);
            // The root is its own parent, so without this stop an absolute path would loop for
            // ever; a relative one ends at the empty path. /opt/game/bin gives itself, /opt/game,
            // /opt and /.
            if (folder == folder.root_path()) {
                break;
            }
        }
        // The ".." is removed from the text alone, without following links: /usr/bin gives
        // /usr/share/vantorel.
        folders.push_back((executableFolder / ".." / "share" / "vantorel").lexically_normal());
    }
    std::vector<fs::path> unique;
    for (const fs::path& folder : folders) {
        // Keeps the first occurrence, so the search order holds. Paths are compared as written, so
        // two spellings of one folder both stay.
        if (std::find(unique.begin(), unique.end(), folder) == unique.end()) {
            unique.push_back(folder);
        }
    }
    return unique;
}

fs::path workingDirectory() {
    std::error_code error;
    fs::path here = fs::current_path(error);
    return error ? fs::path(".") : here;
}

const ContentSearch& processSearch() {
    // Searched once, on first use; a later change of working directory does not move the content
    // root.
    static const ContentSearch search = searchContent(workingDirectory(), executableFolder());
    return search;
}

// Why a file cannot be used, from what is on disk.
std::string problemWith(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(pathFromUtf8(path), error);
    if (error && error != std::errc::no_such_file_or_directory) {
        return error.message(); // a folder on the way closed, a link loop
    }
    if (!fs::exists(status)) {
        return "no such file";
    }
    if (!fs::is_regular_file(status)) {
        return "not a regular file";
    }
    if (const int cause = unreadable(pathFromUtf8(path)); cause != 0) {
        return std::strerror(cause);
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

ContentSearch searchContent(const fs::path& workingDirectory, const fs::path& executableFolder) {
    ContentSearch search;
    fs::path firstWithContent;
    for (const fs::path& folder : candidateFolders(workingDirectory, executableFolder)) {
        std::string shortcoming = shortcomingOf(folder);
        const bool found = shortcoming.empty();
        // This test and found must both come before the move below, which gives the text away.
        if (firstWithContent.empty() && shortcoming != noContentFolder) {
            firstWithContent = folder;
        }
        search.tried.push_back({folder / "Content", std::move(shortcoming)});
        if (found) {
            search.root = folder;
            search.complete = true;
            return search;
        }
    }
    // Still empty when no candidate has a Content folder, which makes resolveIn return paths
    // unchanged.
    search.root = firstWithContent;
    return search;
}

std::string resolveIn(const fs::path& root, const char* path) {
    // A null path gives an empty string. With root /opt/game, "Content/a.x" becomes
    // "/opt/game/Content/a.x".
    if (!namesContent(path) || root.empty()) {
        return path != nullptr ? std::string(path) : std::string();
    }
    return utf8Path((root / pathFromUtf8(path)).make_preferred());
}

std::string resolve(const char* path) {
    return resolveIn(processSearch().root, path);
}

std::string describeSearch(const ContentSearch& search) {
    if (search.complete) {
        return {};
    }
    std::string text = "Content folders tried, none holding every file the program loads:\n";
    for (const ContentCandidate& candidate : search.tried) {
        // make_preferred changes a path in place, so it works on a copy of the const candidate's
        // folder.
        text += "  " + utf8Path(fs::path(candidate.contentFolder).make_preferred()) + ": " +
                candidate.shortcoming + "\n";
    }
    return text;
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
    // One flag for the whole process: later failures print only their own line. After a complete
    // search the description is empty and nothing is added.
    static bool searchDescribed = false;
    if (!searchDescribed) {
        searchDescribed = true;
        std::fputs(describeSearch(processSearch()).c_str(), stderr);
    }
    std::fflush(stderr);
}

} // namespace content_files
