// A hang-up (SIGHUP: the terminal the program was started from was closed)
// ends the program as a termination signal does. SDL turns SIGINT and SIGTERM
// into SDL_QUIT, which closes the window the way its close box does (a
// recording is then written whole), but leaves SIGHUP to its default action,
// which ends the process on the spot. The handler raises SIGTERM, so both
// take the same way out; raise is safe to call from a signal handler.
#include "platform/sdl/window_registry.h"

#include <signal.h>

namespace {

void endAsTerminated(int /*signal*/) {
    raise(SIGTERM);
}

} // namespace

namespace sdl_window {

void endOnHangUpAsOnTermination() {
    struct sigaction current {};
    // A hang-up someone chose to ignore (nohup) or to handle stays theirs.
    if (sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = endAsTerminated;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &action, nullptr);
}

} // namespace sdl_window
