#pragma once
// The command line: the program takes no arguments of its own, but answers
// --help and --version on standard output instead of opening its window.
// Every other argument is ignored.
#include <string>
#include <string_view>

enum class CommandLineRequest { RunProgram, ShowHelp, ShowVersion };

// The first of --help (or -h) and --version on the command line decides;
// without either the program runs. argv[0] is the program's own name.
CommandLineRequest readCommandLine(int argc, const char* const* argv);

// What --help prints: what the program is, its arguments, the environment
// variables it reads, where the controls are described.
std::string helpText(std::string_view version);

// What --version prints: "vantorel " and the version, one line.
std::string versionText(std::string_view version);
