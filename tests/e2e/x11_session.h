#pragma once
// A connection of the test's own to an X display: finding the program's window,
// its geometry and class, focusing it or a window of the test's own, and asking
// it to close the way a window manager's close button does (WM_DELETE_WINDOW).
// Xlib stays inside x11_session.cpp: its macros clash with GoogleTest's names.
#include <string>
#include <vector>

namespace e2e {

struct WindowGeometry {
    int x = 0, y = 0;          // the client area's top-left corner on the screen
    int width = 0, height = 0; // the client area's size
};

class XSession {
  public:
    explicit XSession(const std::string& display);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool ok() const { return display_ != nullptr; }
    // The first viewable window with exactly this title (WM_NAME), or 0.
    unsigned long findViewableWindow(const std::string& title) const;
    bool geometry(unsigned long window, WindowGeometry& out) const;
    // The window manager's frame widths, _NET_FRAME_EXTENTS (left, right, top,
    // bottom); empty when the property is not set (no window manager).
    std::vector<long> frameExtents(unsigned long window) const;
    // The names of the atoms in _NET_WM_STATE ("_NET_WM_STATE_ABOVE", ...).
    std::vector<std::string> windowStates(unsigned long window) const;
    // The class part of WM_CLASS, empty when unset.
    std::string windowClass(unsigned long window) const;
    // Sends WM_PROTOCOLS / WM_DELETE_WINDOW, as a close button does.
    bool requestClose(unsigned long window) const;
    bool focus(unsigned long window) const;
    // Maps a small window of the session's own (once) and gives it the focus.
    bool focusDecoy();
    unsigned long focusedWindow() const;
    // Sends the window a FocusOut of the session's own while the X focus
    // stays where it is (a focus change its owner saw only half of).
    bool sendFocusOut(unsigned long window) const;

  private:
    void* display_ = nullptr; // Display*
    unsigned long decoy_ = 0;
};

} // namespace e2e
