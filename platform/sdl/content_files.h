#pragma once
// Where the platform reads the content files the program names. The program
// names them relative to the folder that holds Content/ ("Content/Models/
// bigship1.x"); that folder, the content root, is looked for once, in this
// order:
//   1. the working directory,
//   2. the executable's folder and each of its parents (a build tree puts a
//      link named Content beside its executable, to the source tree's),
//   3. <executable's folder>/../share/vantorel (the installed layout).
// A folder counts only when its Content/ holds every file the program loads
// at start-up (platform/content_list.h, and the texture files the ship model
// names, beside it): an empty or partial Content/ that happens to lie in the
// working directory is passed over. When no folder
// counts, the first one with a Content/ folder at all is used, so that the
// loaders name a file that is really missing; without any, paths stay
// relative to the working directory. Paths that do not start with "Content/",
// and absolute paths, are read as given.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace content_files {

// The program's paths are UTF-8 strings; fs::path holds the system's own form
// (UTF-16 on Windows). These convert between the two through char8_t, never
// through the narrow code page.
std::string utf8Path(const std::filesystem::path& path);
std::filesystem::path pathFromUtf8(std::string_view text);

// One folder the search looked at: its Content/ folder, and why it was passed
// over ("" for the one used).
struct ContentCandidate {
    std::filesystem::path contentFolder;
    std::string shortcoming;
};

struct ContentSearch {
    std::filesystem::path root;          // empty: relative to the working directory
    bool complete = false;               // root's Content/ holds every program file
    std::vector<ContentCandidate> tried; // in search order, up to the one that counted
};

// The search for this working directory and the folder holding the executable
// (empty when unknown).
ContentSearch searchContent(const std::filesystem::path& workingDirectory,
                            const std::filesystem::path& executableFolder);

// Where to read a path the program names, for this content root (empty: the
// working directory).
std::string resolveIn(const std::filesystem::path& root, const char* path);

// The same for this process's content root, found on first use.
std::string resolve(const char* path);

// Standard-error lines when a content file cannot be loaded: the full path
// tried, why (from what is on disk) and the working directory; and, the first
// time, when no folder held every program file, each folder tried and what it
// lacked. Paths outside Content/ are not reported: the model's loader tries
// its texture names there first and falls back to the model's folder.
void reportUnreadable(const char* path, const std::string& resolvedPath);

// The lines naming each folder tried, for a search that found no complete
// content folder ("" when it found one).
std::string describeSearch(const ContentSearch& search);

} // namespace content_files
