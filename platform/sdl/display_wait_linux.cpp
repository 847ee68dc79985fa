// A limit on the waits for the display at start-up. libwayland and Xlib wait
// for the server's replies without a time limit, so a compositor or X server
// that takes the connection and then stops answering (after its first reply,
// which the Wayland check before SDL's driver sees) would hold the program in
// SDL's start-up for ever. A watchdog thread ends the process instead, with
// the no-display line and the start-up failure's exit code.
#include "platform/sdl/window_registry.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace sdl_window {

struct DisplayWaitLimit::Watch {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread watchdog;
};

DisplayWaitLimit::DisplayWaitLimit(const char* what) : watch_(new Watch) {
    const std::string waitingFor = what;
    watch_->watchdog = std::thread([watch = watch_, waitingFor] {
        std::unique_lock<std::mutex> lock(watch->mutex);
        if (watch->done.wait_for(lock, std::chrono::seconds(displayWaitSeconds),
                                 [watch] { return watch->finished; })) {
            return;
        }
        // The main thread is inside the display library: nothing of the
        // process can be closed in order, so it ends here.
        std::fprintf(stderr, "No display found: %s did not answer within %d s\n",
                     waitingFor.c_str(), displayWaitSeconds);
        std::fflush(stderr);
        _exit(EXIT_FAILURE);
    });
}

DisplayWaitLimit::~DisplayWaitLimit() {
    {
        const std::lock_guard<std::mutex> lock(watch_->mutex);
        watch_->finished = true;
    }
    watch_->done.notify_one();
    watch_->watchdog.join();
    delete watch_;
}

} // namespace sdl_window
