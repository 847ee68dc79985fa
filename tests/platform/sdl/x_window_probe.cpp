#include "x_window_probe.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace window_test {

// SDL wakes its own event wait by sending a message to one of its windows
// over a second X connection. When a case destroys that window before the
// server has handled the message, the server's BadWindow answer waits on that
// connection and reaches Xlib's default handler later, in another case or at
// SDL's shut-down, which ends the test program with exit code 1. The cases
// here make and destroy windows all the time, so this program drops that one
// error; every other X error goes on as before. Set when the program loads,
// before SDL's video starts: SDL puts back the handler it found when it shuts
// its video down.
namespace {

XErrorHandler handlerBeforeOurs = nullptr;

int dropMessagesToGoneWindows(Display* display, XErrorEvent* error) {
    constexpr unsigned char sendEventRequest = 25; // X_SendEvent
    if (error->error_code == BadWindow && error->request_code == sendEventRequest) {
        return 0;
    }
    return handlerBeforeOurs != nullptr ? handlerBeforeOurs(display, error) : 0;
}

const bool droppingMessagesToGoneWindows = [] {
    handlerBeforeOurs = XSetErrorHandler(&dropMessagesToGoneWindows);
    return true;
}();

} // namespace

XWindowFacts probeXWindow(SDL_Window* window) {
    XWindowFacts facts;
    SDL_SysWMinfo info;
    // SDL reads this version to learn which struct layout the caller was built with, so it must be
    // set before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return facts;
    }
    Display* display = info.info.x11.display;
    const Window xWindow = info.info.x11.window;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, xWindow, &attributes)) {
        return facts;
    }
    facts.found = true;
    facts.width = attributes.width;
    facts.height = attributes.height;
    Window child = 0;
    // The window's own origin is translated to root coordinates because the x and y in its
    // attributes are relative to its parent, which may be a window manager's frame.
    XTranslateCoordinates(display, xWindow, DefaultRootWindow(display), 0, 0, &facts.rootX,
                          &facts.rootY, &child);
    char* name = nullptr;
    if (XFetchName(display, xWindow, &name) && name != nullptr) {
        facts.name = name;
        XFree(name);
    }
    XClassHint hint{};
    if (XGetClassHint(display, xWindow, &hint)) {
        facts.windowClass = hint.res_class ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    XSizeHints sizeHints{};
    long supplied = 0;
    if (XGetWMNormalHints(display, xWindow, &sizeHints, &supplied)) {
        // The hint fields mean something only when their flags are set. A 640x360 window counts as
        // fixed when both minimum and maximum are 640x360.
        facts.sizeFixed =
            (sizeHints.flags & PMinSize) && (sizeHints.flags & PMaxSize) &&
            sizeHints.min_width == facts.width && sizeHints.max_width == facts.width &&
            sizeHints.min_height == facts.height && sizeHints.max_height == facts.height;
    }
    return facts;
}

bool windowManagerRunning(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    Display* display = info.info.x11.display;
    // True means the atom is only looked up, not created; 0 says no client has ever named it.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0) {
        return false;
    }
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                           &type, &format, &count, &remaining, &data);
    // A missing property also gives Success, but with a count of 0, so both are tested.
    const bool running = status == Success && count > 0;
    if (data != nullptr) {
        XFree(data);
    }
    return running;
}

bool setXFocus(SDL_Window* window, bool focused) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    Display* display = info.info.x11.display;
    XSetInputFocus(display, focused ? info.info.x11.window : None, RevertToNone, CurrentTime);
    // Waits until the server has handled the focus request; False keeps queued events for SDL.
    XSync(display, False);
    return true;
}

unsigned long xWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    return info.info.x11.window;
}

bool requestCloseAsTheWindowManager(unsigned long xWindow) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = xWindow;
    request.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    request.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, xWindow, False, NoEventMask, &request) != 0;
    XSync(display, False); // delivered before this returns
    XCloseDisplay(display);
    return sent;
}

} // namespace window_test
