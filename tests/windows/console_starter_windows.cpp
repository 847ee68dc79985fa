// A console program for the Windows end-to-end tests: it starts a program
// as a console's shell starts a GUI program on Windows, without the console
// (DETACHED_PROCESS) and without standard handles, so that the program has
// to attach to this process's console to be heard; then it waits for it and
// ends with its exit code. Run under a terminal (`script`), wine draws this
// console there.
//
//   console_starter.exe [--ctrl-c SECONDS] PROGRAM [ARGUMENT]...
//
// --ctrl-c: after SECONDS, Ctrl+C is sent to every process on the console
// (this one ignores it), as a user pressing it would.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// One argument quoted for CommandLineToArgvW: in double quotes, with the
// backslashes before a quote doubled and the quote escaped.
std::wstring quoted(const wchar_t* argument) {
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t* c = argument; *c != L'\0'; ++c) {
        if (*c == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(*c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        text += *c;
    }
    text.append(backslashes * 2, L'\\');
    return text + L"\"";
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    int first = 1;
    double ctrlCAfter = -1;
    if (argc > 3 && std::wcscmp(argv[1], L"--ctrl-c") == 0) {
        ctrlCAfter = std::wcstod(argv[2], nullptr);
        first = 3;
    }
    if (first >= argc) {
        std::fputs("usage: console_starter.exe [--ctrl-c SECONDS] PROGRAM [ARGUMENT]...\n", stderr);
        return 125;
    }
    std::wstring commandLine;
    for (int i = first; i < argc; ++i) {
        commandLine += (i > first ? L" " : L"") + quoted(argv[i]);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[first], commandLine.data(), nullptr, nullptr, FALSE,
                        DETACHED_PROCESS | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "console_starter: cannot start the program (error %lu)\n",
                     GetLastError());
        return 126;
    }
    if (ctrlCAfter >= 0 &&
        WaitForSingleObject(process.hProcess, static_cast<DWORD>(ctrlCAfter * 1000)) ==
            WAIT_TIMEOUT) {
        SetConsoleCtrlHandler(nullptr, TRUE); // this process ignores it
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 127;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}
