#pragma once
// What the Windows end-to-end tests share: the zip that `./setup.sh windows`
// makes, whether its absence fails (the windows-e2e test preset) or skips (a
// plain ctest), and wine's settings for their children: the prefix every
// Windows pass shares (build/wine), no debug output, no offer to install the
// .NET and HTML engines into a new prefix, and no menu entries: the menu
// builder is off and the home is a private one (build/wine-home), so nothing
// reaches the developer's desktop menus.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace windows_packages {

inline const std::filesystem::path folder = VANTOREL_WINDOWS_PACKAGES; // build/windows
inline const std::string packageName = "vantorel-" VANTOREL_VERSION "-win64";
inline const std::filesystem::path winePrefix = VANTOREL_WINE_PREFIX;
inline const std::filesystem::path wineHome = VANTOREL_WINE_HOME;

inline std::filesystem::path zip() {
    return folder / (packageName + ".zip");
}

// The windows-e2e test preset sets VANTOREL_WINDOWS_PACKAGES_REQUIRED: there
// a missing zip is a failure, elsewhere (a plain ctest) a reason to skip.
inline bool required() {
    return std::getenv("VANTOREL_WINDOWS_PACKAGES_REQUIRED") != nullptr;
}

inline bool skipped() {
    return !required() && !std::filesystem::is_regular_file(zip());
}

inline void useTheSharedWinePrefix() {
    std::filesystem::create_directories(wineHome);
    setenv("WINEPREFIX", winePrefix.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d", 1);
    setenv("HOME", wineHome.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (wineHome / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (wineHome / ".local/share").c_str(), 1);
}

} // namespace windows_packages
