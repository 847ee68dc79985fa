/*
 * Finds, inspects and steers windows on an X display through one Xlib connection, opened by the
 * constructor and closed by the destructor. The methods do nothing without a connection, and those
 * that take a window also refuse 0, so the result of a failed findViewableWindow can be passed
 * straight on. Windows can vanish between two calls; the error handler swallows the resulting X
 * errors, and calls that wait for a reply report the failure through their return value. Xlib
 * buffers requests, so methods that change something end by flushing or syncing.
 */
#include "tests/e2e/x11_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace e2e {
namespace {

Display* asDisplay(void* display) {
    return static_cast<Display*>(display);
}

// Compares the whole title, case included. The name is Xlib's memory and must be freed after the
// comparison; a window without a title matches nothing.
bool hasTitle(Display* display, Window window, const std::string& title) {
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || name == nullptr) {
        return false;
    }
    const bool same = title == name;
    XFree(name);
    return same;
}

// Searches depth first: a viewable child with the title is taken before its own descendants are
// looked at. A window that vanished during the search gives 0 here, and the caller's loop goes on
// with its next child.
Window searchTree(Display* display, Window parent, const std::string& title) {
    Window root = 0, parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &parentOut, &children, &count)) {
        return 0;
    }
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable && hasTitle(display, children[i], title)) {
            found = children[i];
        } else {
            found = searchTree(display, children[i], title); // under a window manager's frame
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// The 32-bit items of a window property of this type; empty when it is not set.
std::vector<long> longProperty(Display* display, Window window, const char* name, Atom type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    // The length of 64 counts 32-bit units, so at most 64 items are read and a longer property is
    // cut. A property of another type gives no items.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, type,
                           &actualType, &format, &count, &remaining, &data) == Success &&
        data != nullptr && format == 32) {
        const long* items = reinterpret_cast<const long*>(data); // Xlib hands out longs
        values.assign(items, items + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return values;
}

// Ignores errors about windows that vanished while the session looked at them.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

XSession::XSession(const std::string& display) {
    // The handler holds for the whole process, not just this connection. Xlib's default one would
    // end the test at the first error about a vanished window.
    XSetErrorHandler(ignoreErrors);
    // An empty name would mean the test's own DISPLAY: no connection then.
    display_ = display.empty() ? nullptr : XOpenDisplay(display.c_str());
}

XSession::~XSession() {
    if (display_ != nullptr) {
        XCloseDisplay(asDisplay(display_));
    }
}

unsigned long XSession::findViewableWindow(const std::string& title) const {
    if (!ok()) {
        return 0;
    }
    Display* display = asDisplay(display_);
    XSync(display, False);
    return searchTree(display, DefaultRootWindow(display), title);
}

// Leaves out untouched when it returns false before the position is looked up.
bool XSession::geometry(unsigned long window, WindowGeometry& out) const {
    if (!ok() || window == 0) {
        return false;
    }
    Display* display = asDisplay(display_);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        return false;
    }
    Window child = 0;
    // The position in the attributes is relative to the parent, which may be a window manager's
    // frame. Translating the window's own origin to the root gives screen coordinates: a client
    // area at 1, 20 inside a borderless frame at 479, 250 comes out at 480, 270.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &out.x, &out.y,
                          &child);
    out.width = attributes.width;
    out.height = attributes.height;
    return true;
}

std::vector<long> XSession::frameExtents(unsigned long window) const {
    if (!ok() || window == 0) {
        return {};
    }
    return longProperty(asDisplay(display_), window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
}

std::vector<std::string> XSession::windowStates(unsigned long window) const {
    std::vector<std::string> names;
    if (!ok() || window == 0) {
        return names;
    }
    Display* display = asDisplay(display_);
    for (long atom : longProperty(display, window, "_NET_WM_STATE", XA_ATOM)) {
        char* name = XGetAtomName(display, static_cast<Atom>(atom));
        if (name != nullptr) {
            names.emplace_back(name);
            XFree(name);
        }
    }
    return names;
}

std::string XSession::windowClass(unsigned long window) const {
    if (!ok() || window == 0) {
        return {};
    }
    XClassHint hint{};
    if (!XGetClassHint(asDisplay(display_), window, &hint)) {
        return {};
    }
    // Copied before the two strings, which Xlib allocated, are freed.
    std::string result = hint.res_class ? hint.res_class : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
    return result;
}

// True means only that the event was sent, not that the window closed: the program may take its
// time or ignore the request, so the caller has to watch for the exit.
bool XSession::requestClose(unsigned long window) const {
    if (!ok() || window == 0) {
        return false;
    }
    Display* display = asDisplay(display_);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    return sent != 0;
}

bool XSession::focus(unsigned long window) const {
    if (!ok() || window == 0) {
        return false;
    }
    Display* display = asDisplay(display_);
    XRaiseWindow(display, window);
    // If the focused window stops being viewable, the focus falls back to the pointer root. A
    // refused focus request raises only an ignored error, so true does not prove the focus moved;
    // focusedWindow tells.
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    return true;
}

bool XSession::focusDecoy() {
    if (!ok()) {
        return false;
    }
    Display* display = asDisplay(display_);
    // Created on the first call and kept for later ones, which only focus it again. The server
    // destroys it when the connection closes.
    if (decoy_ == 0) {
        decoy_ = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
        XStoreName(display, decoy_, "e2e focus decoy");
        XSelectInput(display, decoy_, StructureNotifyMask);
        XMapRaised(display, decoy_);
        // Focus can only go to a viewable window: wait until it is mapped.
        for (int i = 0; i < 200; ++i) {
            XWindowAttributes attributes;
            XGetWindowAttributes(display, decoy_, &attributes);
            if (attributes.map_state == IsViewable) {
                break;
            }
            // 200 tries with 10 ms between them: after about two seconds the wait ends and the
            // focus is requested anyway.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return focus(decoy_);
}

bool XSession::sendFocusOut(unsigned long window) const {
    if (!ok() || window == 0) {
        return false;
    }
    Display* display = asDisplay(display_);
    XEvent event{};
    event.xfocus.type = FocusOut;
    event.xfocus.window = window;
    event.xfocus.mode = NotifyNormal;
    // The detail X uses when focus moves between windows of which neither contains the other, as
    // it would on a switch to another program.
    event.xfocus.detail = NotifyNonlinear;
    // Unlike the close request, this reaches only clients that selected focus changes on the
    // window.
    const Status sent = XSendEvent(display, window, False, FocusChangeMask, &event);
    XSync(display, False);
    return sent != 0;
}

// Besides a window's id this can be X's special value PointerRoot; 0 means no focus or no
// connection.
unsigned long XSession::focusedWindow() const {
    if (!ok()) {
        return 0;
    }
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(asDisplay(display_), &focused, &revert);
    return focused;
}

} // namespace e2e
