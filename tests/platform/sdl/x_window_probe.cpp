/*
 * Asks the X server about a window over the display connection SDL already holds, so tests can
 * compare SDL's view with the server's. Each function first gets the display and window id from
 * SDL, and returns its empty or false result if that fails or SDL runs on something other than
 * X11.
 */
#include "x_window_probe.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace window_test {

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

} // namespace window_test
