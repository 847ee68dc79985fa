// The end of the process in the browser. Once the program has yielded to the
// page (ASYNCIFY), main returns into a callback of the page, which drops the
// value, and the runtime would report the code of main's first yield (0).
// exit() runs the same atexit handlers as a return from main would and hands
// the code to the page (Module.onExit).
#include "platform/system.h"

#include <cstdlib>

int EndProcess(int exitCode) {
    std::exit(exitCode);
}
