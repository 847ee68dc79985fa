// The face file for a face name, chosen by fontconfig: the installed face that
// best matches the name, weight and slant, after the desktop's substitutions
// (so "Arial" finds a metric-compatible face where Arial is not installed).
#include "platform/gl/font_face.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

std::string matchFontFile(const char* faceName, unsigned weight, bool italic) {
    if (faceName == nullptr || !FcInit()) {
        return {};
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName));
    FcPatternAddInteger(pattern, FC_WEIGHT,
                        FcWeightFromOpenType(static_cast<int>(std::min(weight, 1000u))));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char*>(path);
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}
