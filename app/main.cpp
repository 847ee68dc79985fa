// The process entry: standard output and error connected to the console the
// program was started from (Windows), the arguments read as UTF-8; --help and
// --version are answered on standard output; otherwise the run's options
// (recording, replay, screenshots, frame limit, statistics) are read, a bad
// one refused before anything starts, and the command line is handed on as
// one string, which the program ignores. Without anywhere to write (a Windows
// program started from Explorer or the Start menu) the answer or the refusal
// is shown in a dialog box instead.
#include "app/command_line.h"
#include "app/exit_codes.h"
#include "app/win_main.h"
#include "platform/program_start.h"
#include "platform/system.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

inline constexpr const char* boxCaption = "Vantorel";
inline constexpr const char* helpBoxTail =
    "\nStarted from a console, vantorel --help writes the whole help there: the\n"
    "options, the exit codes and how a run is ended.\n";

// Writes an answer to standard output, or shows it in a dialog box when the
// output reaches no one; a failure when it could not be written.
int answer(const std::string& text, bool outputSeen) {
    if (!outputSeen) {
        MessageBoxA(nullptr, text.c_str(), boxCaption, MB_OK | MB_ICONINFORMATION);
        return exitSuccess;
    }
    const bool written = std::fputs(text.c_str(), stdout) >= 0;
    return written && std::fflush(stdout) == 0 ? exitSuccess : exitFailure;
}

// A refused command line: its reason and the usage on standard error, or in
// a dialog box when standard error reaches no one.
int refuse(const std::string& error, bool errorsSeen) {
    const std::string text = refusalText(error);
    if (errorsSeen) {
        std::fputs(text.c_str(), stderr);
    } else {
        MessageBoxA(nullptr, text.c_str(), boxCaption, MB_OK | MB_ICONERROR);
    }
    return exitUsage;
}

} // namespace

int main(int argc, char** argv) {
    const ProgramStreams streams = ConnectProgramStreams();
    const std::vector<std::string> arguments = ProgramArguments(argc, argv);
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) {
        pointers.push_back(argument.c_str());
    }
    const int count = static_cast<int>(pointers.size());
    switch (readCommandLine(count, pointers.data())) {
    case CommandLineRequest::ShowHelp:
        // The whole help is taller than a dialog box can show: the box holds
        // the usage and says where the rest is.
        return EndProcess(
            answer(streams.output ? helpText(VANTOREL_VERSION) : usageText() + helpBoxTail,
                   streams.output));
    case CommandLineRequest::ShowVersion:
        return EndProcess(answer(versionText(VANTOREL_VERSION), streams.output));
    case CommandLineRequest::RunProgram:
        break;
    }
    std::string error;
    if (!readRunOptions(count, pointers.data(), runOptions, error)) {
        return EndProcess(refuse(error, streams.errors));
    }
    std::string commandLine;
    for (int i = 1; i < count; ++i) {
        if (i > 1) {
            commandLine += ' ';
        }
        commandLine += arguments[static_cast<std::size_t>(i)];
    }
    return EndProcess(
        WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT));
}
