// Windows names the running executable through GetModuleFileNameW, in UTF-16:
// the path is kept wide, so folders named in any script stay exact.
#include "platform/sdl/executable_folder.h"

#include <windows.h>

#include <vector>

namespace content_files {

std::filesystem::path executableFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            return std::filesystem::path(buffer.data(), buffer.data() + length).parent_path();
        }
        // Truncated: the path is longer than the buffer.
        if (buffer.size() >= 32768) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace content_files
