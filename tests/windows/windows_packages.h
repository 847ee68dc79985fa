#pragma once
// What the Windows end-to-end tests share: the zip that `./setup.sh windows`
// makes, whether its absence fails (the windows-e2e test preset) or skips (a
// plain ctest), and wine's settings for their children: the prefix every
// Windows pass shares (build/wine), no debug output, no offer to install the
// .NET and HTML engines into a new prefix, and no menu entries: the menu
// builder is off and the home is a private one (build/wine-home), so nothing
// reaches the developer's desktop menus.
#include <filesystem>
#include <string>

namespace windows_packages {

// build/windows, where the zip and the installer are made.
std::filesystem::path folder();

// "vantorel-VERSION-win64": the zip's name and the folder it holds.
std::string packageName();

std::filesystem::path zip();

// build/wine: the prefix of every Windows pass.
std::filesystem::path winePrefix();

// The windows-e2e test preset sets VANTOREL_WINDOWS_PACKAGES_REQUIRED: there
// a missing zip is a failure, elsewhere (a plain ctest) a reason to skip.
bool required();

// True when the cases are to skip: the zip is missing and not required.
bool skipped();

// The environment of wine for every child from here on, and the prefix made
// when it is not there yet.
void prepareTheSharedWinePrefix();

// Ends the prefix's wine server, and every program still on it, and waits
// until it has gone, so that a case starts on a server of its own. wine keeps
// a server a few seconds after its last program, and with it the desktop of
// the case before, on an X screen that case has closed: a program started on
// it may find no display ("No displays available").
void endTheWineServer();

} // namespace windows_packages
