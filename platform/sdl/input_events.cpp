// Hands the events the window layer takes from SDL's queue to the input devices:
// focus loss takes foreground devices away, motion and wheel are summed until
// the mouse is next read, and key and button presses and releases are kept
// for the reads, so that a quick tap between two reads is still seen.
#include "platform/sdl/input_events.h"

#include "platform/sdl/dinput_device.h"

namespace {

float wheelNotches(const SDL_MouseWheelEvent& wheel) {
#if SDL_VERSION_ATLEAST(2, 0, 18)
    float notches = wheel.preciseY;
#else
    float notches = static_cast<float>(wheel.y);
#endif
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        notches = -notches; // report physical motion, as the device counts it
    }
    return notches;
}

} // namespace

void inputObserveEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            dinputObserveFocusLost(event.window.windowID);
        }
        break;
    case SDL_MOUSEMOTION:
        dinputObserveMotion(event.motion.xrel, event.motion.yrel);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (event.key.repeat == 0) {
            dinputObserveKey(event.key.keysym.scancode, event.type == SDL_KEYDOWN);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        dinputObserveButton(event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL:
        dinputObserveWheel(wheelNotches(event.wheel));
        break;
    default:
        break;
    }
}
