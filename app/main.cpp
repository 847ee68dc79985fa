// The process entry: --help and --version are answered on standard output;
// otherwise the run's options (recording, replay, screenshots, frame limit,
// statistics) are read, a bad one refused before anything starts, and the
// command line is handed on as one string, which the program ignores.
#include "app/command_line.h"
#include "app/exit_codes.h"
#include "app/win_main.h"
#include "platform/system.h"

#include <cstdio>
#include <string>

namespace {

// Writes an answer to standard output; a failure when it could not be written.
int printAnswer(const std::string& text) {
    const bool written = std::fputs(text.c_str(), stdout) >= 0;
    return written && std::fflush(stdout) == 0 ? exitSuccess : exitFailure;
}

} // namespace

int main(int argc, char** argv) {
    switch (readCommandLine(argc, argv)) {
    case CommandLineRequest::ShowHelp:
        return printAnswer(helpText(VANTOREL_VERSION));
    case CommandLineRequest::ShowVersion:
        return printAnswer(versionText(VANTOREL_VERSION));
    case CommandLineRequest::RunProgram:
        break;
    }
    std::string error;
    if (!readRunOptions(argc, argv, runOptions, error)) {
        std::fputs(refusalText(error).c_str(), stderr);
        return exitUsage;
    }
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            commandLine += ' ';
        }
        commandLine += argv[i];
    }
    return EndProcess(
        WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT));
}
