// The command line from GetCommandLineW, split as the C runtime splits it
// (CommandLineToArgvW) and turned into UTF-8, so a name in any script reaches
// the program whole. The program is linked for the window subsystem, so
// Windows gives it no console: started from one, it attaches to it
// (AttachConsole) and reopens there the streams that were not redirected
// (wine hands a program started from its cmd the console's handles: they
// are used as they are). What goes to the console is UTF-8 written as
// UTF-16 (WriteConsoleW), so it reads right in any code page. Ctrl+C,
// Ctrl+Break and closing the console end the program as its close box does.
#include "platform/program_start.h"

#include "platform/file/windows_text.h"

#include <SDL.h>
#include <windows.h>

#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum class StreamPlace { Nowhere, Console, Elsewhere };

// Where a standard handle leads: nowhere, a console, or a file, pipe or
// device it was redirected to.
StreamPlace placeOf(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return StreamPlace::Nowhere;
    }
    const DWORD type = GetFileType(handle);
    DWORD mode = 0;
    if (type == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode)) {
        return StreamPlace::Console;
    }
    return type == FILE_TYPE_UNKNOWN ? StreamPlace::Nowhere : StreamPlace::Elsewhere;
}

// Reopens one C stream on the console, and points the standard handle there
// too, for code that writes to the handle. A C runtime that marks a stream
// begun without a handle by a negative descriptor (wine's) refuses to reopen
// it; given back its standard descriptor number, it reopens like any other.
bool reopenOnConsole(std::FILE* stream, DWORD which, int descriptor) {
    if (std::freopen("CONOUT$", "w", stream) == nullptr) {
#ifndef _UCRT
        if (stream->_file >= 0) {
            return false;
        }
        stream->_file = descriptor;
        if (std::freopen("CONOUT$", "w", stream) == nullptr) {
            return false;
        }
#else
        return false;
#endif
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

// What the program writes to a console goes through a pipe to a thread that
// writes it with WriteConsoleW: UTF-8 turned into UTF-16 whole, whatever the
// console's code page and whatever a C runtime's text mode would make of
// the bytes (wine's turns them from its locale's code page), and never a
// character cut in two between writes.
struct ConsoleRelay {
    HANDLE console = INVALID_HANDLE_VALUE;
    HANDLE readEnd = nullptr;
    HANDLE thread = nullptr;
    int streams[2] = {-1, -1}; // the C runtime's descriptors that write into the pipe
};
ConsoleRelay relay;

// The length of text's longest start that ends on a whole UTF-8 character.
std::size_t wholeCharacters(const char* text, std::size_t length) {
    std::size_t start = length;
    while (start > 0 && length - start < 4 &&
           (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) {
        --start; // continuation bytes
    }
    if (start == 0) {
        return length;
    }
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    const std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length - (start - 1) >= needed ? length : start - 1;
}

DWORD WINAPI relayToConsole(void* /*unused*/) {
    char bytes[4096];
    std::size_t kept = 0;
    std::wstring wide;
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(relay.readEnd, bytes + kept, static_cast<DWORD>(sizeof(bytes) - kept), &count,
                      nullptr) ||
            count == 0) {
            break;
        }
        const std::size_t available = kept + count;
        const std::size_t whole = wholeCharacters(bytes, available);
        const int length =
            MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(whole), nullptr, 0);
        wide.resize(static_cast<std::size_t>(length));
        MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(whole), wide.data(), length);
        DWORD written = 0;
        WriteConsoleW(relay.console, wide.data(), static_cast<DWORD>(length), &written, nullptr);
        kept = available - whole;
        std::memmove(bytes, bytes + whole, kept);
    }
    return 0;
}

// At exit, after every other exit handler: what the streams hold is written
// out, the pipe closed, and the thread given a moment to pass on the rest.
void finishConsoleRelay() {
    std::fflush(stdout);
    std::fflush(stderr);
    for (const int descriptor : relay.streams) {
        if (descriptor >= 0) {
            _close(descriptor);
        }
    }
    WaitForSingleObject(relay.thread, 2000);
}

// Points the streams that reach the console into the relay's pipe.
void useConsole(bool output, bool errors) {
    relay.console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE writeEnd = nullptr;
    if (relay.console == INVALID_HANDLE_VALUE ||
        !CreatePipe(&relay.readEnd, &writeEnd, nullptr, 0)) {
        return; // the streams write to the console as they are
    }
    const int pipe = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_BINARY);
    relay.thread = CreateThread(nullptr, 0, relayToConsole, nullptr, 0, nullptr);
    if (pipe < 0 || relay.thread == nullptr) {
        return;
    }
    const bool chosen[2] = {output, errors};
    std::FILE* const files[2] = {stdout, stderr};
    for (int i = 0; i < 2; ++i) {
        if (chosen[i]) {
            std::fflush(files[i]);
            if (_dup2(pipe, _fileno(files[i])) == 0) {
                _setmode(_fileno(files[i]), _O_BINARY);
                std::setvbuf(files[i], nullptr, _IONBF, 0);
                relay.streams[i] = _fileno(files[i]);
            }
        }
    }
    _close(pipe);
    std::atexit(finishConsoleRelay);
    SetConsoleCtrlHandler(endOnConsoleEvent, TRUE);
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
    StreamPlace output = placeOf(STD_OUTPUT_HANDLE);
    StreamPlace errors = placeOf(STD_ERROR_HANDLE);
    if ((output == StreamPlace::Nowhere || errors == StreamPlace::Nowhere) &&
        AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (output == StreamPlace::Nowhere && reopenOnConsole(stdout, STD_OUTPUT_HANDLE, 1)) {
            output = StreamPlace::Console;
        }
        if (errors == StreamPlace::Nowhere && reopenOnConsole(stderr, STD_ERROR_HANDLE, 2)) {
            errors = StreamPlace::Console;
        }
    }
    if (output == StreamPlace::Console || errors == StreamPlace::Console) {
        useConsole(output == StreamPlace::Console, errors == StreamPlace::Console);
    }
    return ProgramStreams{output != StreamPlace::Nowhere, errors != StreamPlace::Nowhere};
}
