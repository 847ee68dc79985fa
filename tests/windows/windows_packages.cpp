/*
 * Takes the package paths from compile-time macros and runs wine's tools on the shared prefix;
 * prepareTheSharedWinePrefix must run before endTheWineServer, because wineserver picks its prefix
 * from the WINEPREFIX set there.
 */
#include "tests/windows/windows_packages.h"

#include "tests/e2e/harness.h"

#include <stdlib.h>

namespace windows_packages {

namespace fs = std::filesystem;

fs::path folder() {
    return VANTOREL_WINDOWS_PACKAGES;
}

std::string packageName() {
    return "vantorel-" VANTOREL_VERSION "-win64";
}

fs::path zip() {
    return folder() / (packageName() + ".zip");
}

fs::path winePrefix() {
    return VANTOREL_WINE_PREFIX;
}

bool required() {
    // Only the variable's presence counts: even a value of 0 makes the zip required.
    return std::getenv("VANTOREL_WINDOWS_PACKAGES_REQUIRED") != nullptr;
}

bool skipped() {
    return !required() && !fs::is_regular_file(zip());
}

void prepareTheSharedWinePrefix() {
    const fs::path home = VANTOREL_WINE_HOME;
    fs::create_directories(home);
    setenv("WINEPREFIX", winePrefix().c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d", 1);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    // wine keeps its registry in system.reg, so a prefix that has this file skips wineboot.
    if (!fs::exists(winePrefix() / "system.reg")) {
        std::string output;
        e2e::runCommand("", {"wine", "wineboot", "--init"}, &output);
    }
}

void endTheWineServer() {
    e2e::runCommand("", {"wineserver", "-k"});
    // Comes after -k: on its own, -w would wait for the server to end by itself.
    e2e::runCommand("", {"wineserver", "-w"});
}

} // namespace windows_packages
