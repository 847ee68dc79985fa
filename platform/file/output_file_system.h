#pragma once
// What OutputFile asks of the operating system, for output_file.cpp (the
// steps every target takes alike) and the target's own output_file_*.cpp.
#include "platform/file/file_identity.h"

#include <cstdint>
#include <string>

namespace output_file_system {

// Where a target's files are written: its folder, held open for the run, and
// the target's name in it.
struct Place {
    std::string spelling; // the target as the caller named it
    std::string resolved; // the file it named when fixed, a link followed: for messages
    std::string folderPath;
    std::intptr_t folder = -1; // the open folder
    FileIdentity folderIdentity;
    std::string name;
};

// The file a target names: a link is followed to the file it points to; a
// target that does not exist yet is kept as given.
std::string resolvedTarget(const char* target);
// The folder part and the name of a path ("." for a bare name).
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);
// Opens a folder for the files written into it; -1 with why when it cannot be.
std::intptr_t openFolder(const std::string& folder, std::string& why);
void closeFolder(std::intptr_t folder);
// Which folder an open folder is.
FileIdentity identityOfFolder(std::intptr_t folder);

// What a name in a place's folder is, looked at without following a link
// and without opening it.
enum class NameKind { Missing, RegularFile, Link, Folder, OtherFile, Unreachable };
struct NameInfo {
    NameKind kind = NameKind::Missing;
    FileIdentity identity; // for RegularFile
    bool readOnly = false; // for RegularFile: its owner may not write it
    std::string problem;   // for Unreachable
};
NameInfo inspectName(const Place& place, const std::string& name);

// Renames from over to, both in place's folder, replacing to (never through
// a link), with the new name on the disk; on failure says why.
bool replace(const Place& place, const std::string& from, const std::string& to, std::string& why);

// Why name in place's folder cannot be replaced by a file, or empty when it
// can: it must be a regular file or nothing yet, not read-only, and none the
// run reads (output_file.cpp).
std::string refusalOfName(const Place& place, const std::string& name);
// Whether identity is one of the files the run reads; its name in named.
bool isProtected(const FileIdentity& identity, std::string& named);

} // namespace output_file_system
