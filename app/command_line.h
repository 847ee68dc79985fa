#pragma once
// The command line: --help and --version are answered on standard output
// instead of opening the window; the run's own options (recording, replay,
// screenshots, frame limit, statistics) go into RunOptions. An option's value
// follows it as the next argument or is joined to it by "=". An unknown
// option or a bad value is refused; arguments that do not start with "-" are
// ignored.
#include "app/run_options.h"

#include <string>
#include <string_view>

enum class CommandLineRequest { RunProgram, ShowHelp, ShowVersion };

// The first of --help (or -h) and --version on the command line decides;
// without either the program runs. argv[0] is the program's own name.
CommandLineRequest readCommandLine(int argc, const char* const* argv);

// The usage lines: the synopsis that --help opens with and a refusal repeats.
std::string usageText();

// What a refused command line prints on standard error: "vantorel: ", the
// reason, a pointer to --help, then the usage lines.
std::string refusalText(std::string_view error);

// What --help prints: what the program is, its arguments, the environment
// variables it reads, where the controls are described.
std::string helpText(std::string_view version);

// What --version prints: "vantorel " and the version, one line.
std::string versionText(std::string_view version);

// Reads the run's options from argv[1..]: --record, --replay, --screenshot
// and --frames take a value ("--frames 300" or "--frames=300"), --stats only
// the joined form ("--stats=json"); --help, -h and --version none. On an
// unknown option, a missing value or a bad one, false and the reason in error,
// naming the argument.
bool readRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error);
