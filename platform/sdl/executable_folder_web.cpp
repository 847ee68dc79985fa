// In the browser the program has no file of its own: the page's file system
// holds the content it was built with at its root (/Content), which is where
// the program is taken to live.
#include "platform/sdl/executable_folder.h"

namespace content_files {

std::filesystem::path executableFolder() {
    return "/";
}

} // namespace content_files
