// The face file for a face name on Windows, without fontconfig: the face's
// own file in the Windows fonts folder ("Arial", bold: arialbd.ttf). Where the
// fonts folder lacks it (wine installs no Arial), the metric-compatible
// Liberation face shipped in the Fonts folder beside the program, then one
// installed in the fonts folder. A name outside the table is matched as
// "Arial", as Windows substitutes its default face for an unknown name.
#include "platform/gl/font_face.h"

#include "platform/sdl/executable_folder.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {
namespace fs = std::filesystem;

// Files in the order regular, bold, italic, bold italic.
struct FaceFiles {
    std::string_view name;
    std::array<const wchar_t*, 4> windowsFiles;
    std::array<const wchar_t*, 4> compatibleFiles; // Liberation, same metrics
};

// clang-format off
constexpr FaceFiles faces[] = {
    {"Arial", {L"arial.ttf", L"arialbd.ttf", L"ariali.ttf", L"arialbi.ttf"},
     {L"LiberationSans-Regular.ttf", L"LiberationSans-Bold.ttf", L"LiberationSans-Italic.ttf", L"LiberationSans-BoldItalic.ttf"}},
    {"Times New Roman", {L"times.ttf", L"timesbd.ttf", L"timesi.ttf", L"timesbi.ttf"},
     {L"LiberationSerif-Regular.ttf", L"LiberationSerif-Bold.ttf", L"LiberationSerif-Italic.ttf", L"LiberationSerif-BoldItalic.ttf"}},
    {"Courier New", {L"cour.ttf", L"courbd.ttf", L"couri.ttf", L"courbi.ttf"},
     {L"LiberationMono-Regular.ttf", L"LiberationMono-Bold.ttf", L"LiberationMono-Italic.ttf", L"LiberationMono-BoldItalic.ttf"}},
};
// clang-format on

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

const FaceFiles& facesFor(const char* faceName) {
    for (const FaceFiles& entry : faces) {
        if (sameName(entry.name, faceName)) {
            return entry;
        }
    }
    return faces[0];
}

fs::path windowsFontsFolder() {
    PWSTR folder = nullptr;
    fs::path result;
    if (SHGetKnownFolderPath(FOLDERID_Fonts, 0, nullptr, &folder) == S_OK) {
        result = folder;
    }
    CoTaskMemFree(folder);
    if (result.empty()) {
        wchar_t windows[MAX_PATH];
        const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            result = fs::path(windows) / L"Fonts";
        }
    }
    return result;
}

bool isFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::string utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

std::string matchFontFile(const char* faceName, unsigned weight, bool italic) {
    if (faceName == nullptr) {
        return {};
    }
    const FaceFiles& entry = facesFor(faceName);
    const std::size_t style = (weight >= 600 ? 1 : 0) + (italic ? 2 : 0);
    const fs::path fonts = windowsFontsFolder();
    const fs::path program = content_files::executableFolder();
    const fs::path candidates[] = {
        fonts.empty() ? fs::path() : fonts / entry.windowsFiles[style],
        program.empty() ? fs::path() : program / L"Fonts" / entry.compatibleFiles[style],
        fonts.empty() ? fs::path() : fonts / entry.compatibleFiles[style],
    };
    for (const fs::path& candidate : candidates) {
        if (!candidate.empty() && isFile(candidate)) {
            return utf8(candidate);
        }
    }
    return {};
}
