#pragma once
// The command line: --help and --version are answered on standard output
// instead of opening the window; the run's own options (recording, replay,
// screenshots, frame limit, statistics) go into RunOptions. Every other
// argument is ignored.
#include "app/run_options.h"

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

// Reads the run's options from argv[1..]. On a malformed option, false and the
// message in error.
bool readRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error);
