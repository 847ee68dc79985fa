// The command line from GetCommandLineW, split as the C runtime splits it
// (CommandLineToArgvW) and turned into UTF-8, so a name in any script reaches
// the program whole. The program is linked for the window subsystem, so
// Windows gives it no console: started from one, it attaches to it
// (AttachConsole) and reopens there the streams that were not redirected;
// the console shows UTF-8 (SetConsoleOutputCP) until the program ends, when
// the console's own code page comes back. Ctrl+C, Ctrl+Break and closing the
// console end the program as its close box does.
#include "platform/program_start.h"

#include "platform/file/windows_text.h"

#include <SDL.h>
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Whether a standard handle leads anywhere: a console, a file or a pipe.
bool handleLeadsSomewhere(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

UINT consoleCodePage = 0; // the attached console's, given back at exit

void restoreConsoleCodePage() {
    if (consoleCodePage != 0) {
        SetConsoleOutputCP(consoleCodePage);
    }
}

// Reopens one C stream on the console, and points the standard handle there
// too, for code that writes to the handle.
bool reopenOnConsole(std::FILE* stream, DWORD which) {
    if (std::freopen("CONOUT$", "w", stream) == nullptr) {
        return false;
    }
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
        SetStdHandle(which, console);
    }
    return true;
}

// On the console's own thread: Ctrl+C, Ctrl+Break and the console's close
// button close the window as its close box does (SDL_QUIT becomes WM_CLOSE),
// so a recording is written whole. Windows ends the process once the handler
// returns from a close, so it waits here for the program to end on its own.
// Before the window system has started there is nothing to close: the
// default handling ends the process.
BOOL WINAPI endOnConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
        return FALSE;
    }
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
        return FALSE;
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    if (event == CTRL_CLOSE_EVENT) {
        SDL_Delay(10000);
    }
    return TRUE;
}

} // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        arguments.push_back(windows_text::utf8(wide[i]));
    }
    LocalFree(wide);
    return arguments;
}

ProgramStreams ConnectProgramStreams() {
    ProgramStreams streams{handleLeadsSomewhere(STD_OUTPUT_HANDLE),
                           handleLeadsSomewhere(STD_ERROR_HANDLE)};
    if ((streams.output && streams.errors) || !AttachConsole(ATTACH_PARENT_PROCESS)) {
        return streams;
    }
    if (!streams.output) {
        streams.output = reopenOnConsole(stdout, STD_OUTPUT_HANDLE);
    }
    if (!streams.errors) {
        streams.errors = reopenOnConsole(stderr, STD_ERROR_HANDLE);
    }
    consoleCodePage = GetConsoleOutputCP();
    if (consoleCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        std::atexit(restoreConsoleCodePage);
    } else {
        consoleCodePage = 0;
    }
    SetConsoleCtrlHandler(endOnConsoleEvent, TRUE);
    return streams;
}
