// Starting SDL's video on a driver that shows windows to a user. When no
// display answers, SDL falls back to its offscreen or dummy driver (and the
// dummy's "evdev" variant): a window there is never seen and never gets the
// focus, and the program would wait for it forever. Those are used only when
// SDL_VIDEODRIVER asks for them.
#include "platform/sdl/window_registry.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

bool showsNothing(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// Starts SDL's video on the driver SDL_VIDEODRIVER names now; the reason when
// it does not start. SDL's Wayland driver would wait for ever on a socket
// that takes the connection and never replies, so that is checked first.
bool startDriver(std::string_view driver, std::string& cause) {
    if (SDL_strcasecmp(std::string(driver).c_str(), "wayland") == 0 &&
        !sdl_window::waylandCompositorAnswers(cause)) {
        return false;
    }
    const std::string what = "the display (starting SDL's " + std::string(driver) + " driver)";
    const sdl_window::DisplayWaitLimit limit(what.c_str()); // a server that stops answering
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        return true;
    }
    cause = SDL_GetError();
    return false;
}

// Once per run: the program may ask for video several times before it gives up.
void reportNoDisplay(const std::string& cause) {
    static bool reported = false;
    if (reported) {
        return;
    }
    reported = true;
    std::fprintf(stderr, "No display found: %s\n", cause.c_str());
    std::fflush(stderr);
}

} // namespace

namespace sdl_window {

bool startVideo() {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked != nullptr && asked[0] != '\0') {
        std::string cause;
        if (startDriver(asked, cause)) {
            return true;
        }
        reportNoDisplay(std::string("SDL_VIDEODRIVER=") + asked + ": " + cause);
        return false;
    }
    std::string causes;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (driver == nullptr || showsNothing(driver)) {
            continue;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        std::string cause;
        const bool started = startDriver(driver, cause);
        if (!started) {
            causes += (causes.empty() ? "" : "; ") + cause;
        }
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (started) {
            return true;
        }
    }
    reportNoDisplay(causes.empty() ? std::string("SDL has no video driver that shows windows")
                                   : causes);
    return false;
}

} // namespace sdl_window
