#pragma once
// wine's settings for the Windows tests' children: the prefix every Windows
// pass shares (build/wine), no debug output, no offer to install the .NET
// and HTML engines into a new prefix, and no menu entries: the menu builder
// is off and the home is a private one (build/wine-home), so nothing reaches
// the developer's desktop menus.
#include <stdlib.h>

#include <filesystem>

namespace wine_prefix {

inline const std::filesystem::path prefix = VANTOREL_WINE_PREFIX;
inline const std::filesystem::path home = VANTOREL_WINE_HOME;

inline void useTheSharedPrefix() {
    std::filesystem::create_directories(home);
    setenv("WINEPREFIX", prefix.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d", 1);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
}

} // namespace wine_prefix
