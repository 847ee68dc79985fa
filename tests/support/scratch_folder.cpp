/*
 * Makes a uniquely named folder with mkdtemp, which fills in the X's in place, and later deletes
 * it without throwing; an empty path_ means nothing to delete.
 */
#include "tests/support/scratch_folder.h"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const char* stem) {
    std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
    }
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) {
        fs::remove_all(path_, ignored);
    }
}
