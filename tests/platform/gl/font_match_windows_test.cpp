// The face file for a face name on Windows: the face's own file in the
// Windows fonts folder when it is there, else the metric-compatible
// Liberation face beside the program; a face that is found nowhere gives an
// empty name, and loadFontFace says so.
#include "platform/gl/font_face.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;

std::string fileName(const std::string& utf8Path) {
    return fs::path(std::u8string(utf8Path.begin(), utf8Path.end())).filename().string();
}

fs::path windowsFonts() {
    const char* windows = std::getenv("WINDIR");
    return windows != nullptr ? fs::path(windows) / "Fonts" : fs::path();
}

void arialIsLiberationSansBesideTheProgramWhereWindowsLacksIt() {
    ASSERT_FALSE(fs::exists(windowsFonts() / "arialbd.ttf")) << "wine installs no Arial";
    // clang-format off
    const struct { const char* face; unsigned weight; std::string expected; } cases[] = {
        {"Arial", 700, "LiberationSans-Bold.ttf"},
        {"arial", 400, "LiberationSans-Regular.ttf"},
        {"A face nobody has", 700, "LiberationSans-Bold.ttf"}, // matched as Arial
        {"Arial", 600, "LiberationSans-Bold.ttf"},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(fileName(matchFontFile(c.face, c.weight, false)), c.expected) << c.face;
    }
    // Italic faces are not beside the test program.
    EXPECT_EQ(matchFontFile("Arial", 700, true), "");
    EXPECT_EQ(matchFontFile(nullptr, 700, false), "");

    FontFace face;
    std::string error;
    ASSERT_TRUE(loadFontFace("Arial", -10, 700, false, face, &error)) << error;
    EXPECT_GT(face.lineHeight, 0);
    EXPECT_EQ(loadFontFace("Arial", -10, 700, true, face, &error), false);
    EXPECT_EQ(error, "no installed font matches the face name");
}

void theWindowsFontsFolderWins() {
    const fs::path installed = windowsFonts() / "arialbd.ttf";
    ASSERT_FALSE(windowsFonts().empty());
    const std::string beside = matchFontFile("Arial", 700, false);
    ASSERT_FALSE(beside.empty());
    fs::copy_file(fs::path(std::u8string(beside.begin(), beside.end())), installed,
                  fs::copy_options::overwrite_existing);
    const std::string chosen = matchFontFile("Arial", 700, false);
    fs::remove(installed);
    EXPECT_EQ(fileName(chosen), "arialbd.ttf");
    EXPECT_EQ(fs::path(std::u8string(chosen.begin(), chosen.end())).parent_path(), windowsFonts());
}

// One test for both: the second puts an Arial into the prefix's fonts folder,
// which the first must not see, and ctest runs each test in a process of its
// own, side by side, on one wine prefix.
TEST(WindowsFontMatch, LiberationSansBesideTheProgramStandsInUntilTheFontsFolderHasArial) {
    arialIsLiberationSansBesideTheProgramWhereWindowsLacksIt();
    if (!HasFatalFailure()) {
        theWindowsFontsFolderWins();
    }
}

} // namespace
