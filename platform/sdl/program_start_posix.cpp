// On Linux and in the browser the arguments are UTF-8 already and the
// standard streams are the terminal's, a file's or a pipe's as given.
#include "platform/program_start.h"

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

ProgramStreams ConnectProgramStreams() {
    return ProgramStreams{};
}
