#pragma once
// What OutputFile asks of the operating system, for output_file.cpp (the
// steps every target takes alike) and the target's own output_file_*.cpp.
#include <string>

namespace output_file_system {

// The file a target names: a link is followed to the file it points to; a
// target that does not exist yet is kept as given.
std::string resolvedTarget(const char* target);
// Renames from over to, replacing it, with the new name on the disk; on
// failure says why (the system's text).
bool replace(const std::string& from, const std::string& to, std::string& why);

// Why a target cannot be replaced by a file, or empty when it can: it must be
// a regular file or nothing yet (output_file.cpp).
std::string refusalOfTarget(const std::string& target);

} // namespace output_file_system
