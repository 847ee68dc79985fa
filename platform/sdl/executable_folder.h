#pragma once
// The folder that holds this process's executable, as the system reports it.
// Each target answers in its own file (executable_folder_<target>.cpp), chosen
// by platform/sdl/CMakeLists.txt.
#include <filesystem>

namespace content_files {

// The absolute path of the folder holding the running executable, or an empty
// path when the system cannot say.
std::filesystem::path executableFolder();

} // namespace content_files
