// Linux names the running executable in /proc/self/exe, a link that follows
// renames and ignores how the program was started (argv[0], PATH).
#include "platform/sdl/executable_folder.h"

#include <system_error>

namespace content_files {

std::filesystem::path executableFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe.parent_path();
}

} // namespace content_files
