// The face file for a face name in the browser. There are no installed fonts
// there: the page's file system holds one family, metrically like Arial,
// preloaded with the content under /fonts (app/web: the build packs Debian's
// Liberation Sans regular and bold). Every name gets that family, as
// fontconfig's fallback does on the desktop; the weight picks the face.
#include "platform/gl/font_face.h"

#include <sys/stat.h>

namespace {

constexpr unsigned boldFrom = 600; // semibold and heavier draw with the bold face

bool exists(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::string matchFontFile(const char* faceName, unsigned weight, bool) {
    if (faceName == nullptr) {
        return {};
    }
    const char* file =
        weight >= boldFrom ? "/fonts/LiberationSans-Bold.ttf" : "/fonts/LiberationSans-Regular.ttf";
    return exists(file) ? std::string(file) : std::string();
}
