#pragma once
// What the process starts with before any window: its arguments as UTF-8, and
// standard output and standard error connected to where the user sees them.
// Our own names (Win32's entry point hands these over in its own forms).
// Implemented in platform/sdl/program_start_<target>.cpp.
#include <string>
#include <vector>

// Which of the two standard streams reach the user: a console, a terminal, a
// file or a pipe. When one does not (a Windows program started from Explorer
// or the Start menu), what it would say must be shown another way.
struct ProgramStreams {
    bool output = true;
    bool errors = true;
};

// The program's arguments, its own name first, as UTF-8: on Windows from the
// wide command line (the narrow argv holds the ANSI code page, which cannot
// spell most names), elsewhere argv as given.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// On Windows, a GUI program has no console of its own: a stream that is not
// redirected is connected to the console the program was started from, when
// there is one, and what goes there is shown as the UTF-8 it is; Ctrl+C,
// Ctrl+Break and closing that console end the program as its close box does.
// Elsewhere the streams are the process's own. Called once, first thing.
ProgramStreams ConnectProgramStreams();
