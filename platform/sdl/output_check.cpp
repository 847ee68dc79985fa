// CheckOutputFile: what a path to be written names, looked at without opening
// it, against the identities of the files the program reads (every file under
// Content/, and the replay file).
#include "platform/file/file_identity.h"
#include "platform/file/output_file.h"
#include "platform/output_files.h"
#include "platform/sdl/content_files.h"
#include "platform/session/session_writer.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The identity decides whether a path to be written is this file; the name only goes into the
// refusal message.
struct ContentFile {
    FileIdentity identity;
    std::string name; // as the program names it: "Content/Models/bigship1.x"
};

// Every regular file under the content folder, found once.
const std::vector<ContentFile>& contentFiles() {
    // Filled on the first call, which comes only once a path turns out to name an existing regular
    // file; later calls reuse the list.
    static const std::vector<ContentFile> files = [] {
        std::vector<ContentFile> found;
        // The last part, "any", is there only for parent_path to take off, which leaves the
        // content folder itself.
        const fs::path content =
            content_files::pathFromUtf8(content_files::resolve("Content/any")).parent_path();
        std::error_code error;
        // The error_code forms end the loop on a failure, such as a missing folder, where the
        // plain ones would throw.
        for (fs::recursive_directory_iterator it(content, error), end; !error && it != end;
             it.increment(error)) {
            const PathInfo info = inspectPath(content_files::utf8Path(it->path()).c_str());
            if (info.kind == PathKind::RegularFile) {
                // Taken relative to the folder above, so the name keeps its first part:
                // /game/Content/Models/a.x becomes Content/Models/a.x, with forward slashes on
                // every system.
                const fs::path relative = it->path().lexically_relative(content.parent_path());
                found.push_back(ContentFile{
                    info.identity, content_files::utf8Path(fs::path(relative.generic_u8string()))});
            }
        }
        return found;
    }();
    return files;
}

// A bare name such as "shot.bmp" has an empty parent path, which stands for the current folder,
// hence ".".
std::string folderOf(const char* path) {
    const fs::path folder = content_files::pathFromUtf8(path).parent_path();
    return folder.empty() ? std::string(".") : content_files::utf8Path(folder);
}

// Why the run may not write to path, or empty when it may.
std::string refusalOf(const char* path, const char* replayPath) {
    const PathInfo info = inspectPath(path);
    switch (info.kind) {
    case PathKind::Directory:
        return "it is a folder";
    case PathKind::OtherFile:
        return "it is not a regular file";
    case PathKind::Unreachable:
        return info.problem;
    case PathKind::Missing: {
        // A file that does not exist yet may be written, but only into a folder that does.
        const PathInfo folder = inspectPath(folderOf(path).c_str());
        if (folder.kind != PathKind::Directory) {
            return "its folder " + folderOf(path) + " does not exist";
        }
        return {};
    }
    case PathKind::RegularFile:
        break;
    }
    for (const ContentFile& file : contentFiles()) {
        if (file.identity == info.identity) {
            return "it is " + file.name + ", which the program reads";
        }
    }
    // The kind is tested first, so identities are compared only between two regular files; a null
    // replayPath skips the test.
    if (replayPath != nullptr && inspectPath(replayPath).kind == PathKind::RegularFile &&
        inspectPath(replayPath).identity == info.identity) {
        return "it is the file being replayed";
    }
    return {};
}

// The files the run reads, kept from every write of the run (OutputFile checks
// them again when it writes, whatever name reaches them by then).
void protectReadFiles(const char* replayPath) {
    for (const ContentFile& file : contentFiles()) {
        protectFromOutput(file.identity, file.name);
    }
    if (replayPath != nullptr) {
        const PathInfo replay = inspectPath(replayPath);
        if (replay.kind == PathKind::RegularFile) {
            protectFromOutput(replay.identity, "the file being replayed");
        }
    }
}

} // namespace

bool CheckOutputFile(OutputFileKind kind, const char* path, const char* replayPath) {
    const bool recording = kind == OutputFileKind::Recording;
    const char* what = recording ? "record to" : "write the screenshot";
    protectReadFiles(replayPath);
    std::string refusal = refusalOf(path, replayPath);
    if (refusal.empty()) {
        fixOutputTarget(path, refusal); // the place every later write goes to
    }
    if (refusal.empty() && recording) {
        const std::string partial = besidePath(path, session::partialSuffix);
        refusal = refusalOf(partial.c_str(), replayPath);
        std::error_code error;
        if (refusal.empty() &&
            fs::is_symlink(fs::symlink_status(content_files::pathFromUtf8(partial), error))) {
            refusal = "it is a symbolic link"; // opened without following one, so never usable
        }
        if (refusal.empty()) {
            fixOutputTarget(partial.c_str(), refusal); // a read-only one, for example
        }
        if (!refusal.empty()) {
            refusal = "it is written first as " + partial + ", and " + refusal;
        }
    }
    if (refusal.empty()) {
        return true;
    }
    std::fprintf(stderr, "vantorel: cannot %s %s: %s\n", what, path ? path : "(none)",
                 refusal.c_str());
    return false;
}
