#pragma once
// Where the platform reads the content files the program names. The program
// names them relative to the folder that holds Content/ ("Content/Models/
// bigship1.x"); that folder is looked for once, in this order:
//   1. the working directory,
//   2. the executable's folder and each of its parents,
//   3. <executable's folder>/../share/vantorel (the installed layout).
// The first one that holds a Content/ folder is the content root. When none
// does, paths stay relative to the working directory. Paths that do not start
// with "Content/", and absolute paths, are read as given.
#include <filesystem>
#include <string>
#include <string_view>

namespace content_files {

// The program's paths are UTF-8 strings; fs::path holds the system's own form
// (UTF-16 on Windows). These convert between the two through char8_t, never
// through the narrow code page.
std::string utf8Path(const std::filesystem::path& path);
std::filesystem::path pathFromUtf8(std::string_view text);

// The content root for this working directory and the folder holding the
// executable, or an empty path when no folder in the search order holds
// Content/.
std::filesystem::path findContentRoot(const std::filesystem::path& workingDirectory,
                                      const std::filesystem::path& executableFolder);

// Where to read a path the program names, for this content root (empty: the
// working directory).
std::string resolveIn(const std::filesystem::path& root, const char* path);

// The same for this process's content root, found on first use.
std::string resolve(const char* path);

// One line on standard error when a content file cannot be loaded: the full
// path tried, why (from what is on disk) and the working directory. Paths
// outside Content/ are not reported: the model's loader tries its texture
// names there first and falls back to the model's folder.
void reportUnreadable(const char* path, const std::string& resolvedPath);

} // namespace content_files
