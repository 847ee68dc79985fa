#pragma once
// The SDL window layer's own bookkeeping, shared by its files: registered
// classes, live windows, the video subsystem, the frame the window manager puts
// around captioned windows, and WM_SIZE delivery. Only platform/sdl includes it.
#include "platform/sdl/window_record.h"

#include <string>
#include <string_view>

struct WindowClassEntry {
    std::string name;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    UINT style = 0;
    ATOM atom = 0;
};

// Widths of the window manager's frame on each side of the client area.
struct FrameInsets {
    int left = 0, top = 0, right = 0, bottom = 0;
};

namespace sdl_window {

// Initialises SDL's video subsystem once (the layer keeps one reference until
// process exit). False when there is no usable display.
bool acquireVideo();
// Starts SDL's video subsystem on a driver that shows windows (offscreen and
// dummy only when SDL_VIDEODRIVER names them). When none starts it writes one
// line on standard error, "No display found: " and SDL's reasons, and fails.
bool startVideo();
// Before SDL's Wayland driver starts: whether a compositor replies on the
// socket the driver would connect to. False, with the reason in cause, when
// the socket takes the connection but nothing replies within a few seconds
// (SDL would wait for it for ever); true in every other case, which SDL's
// driver judges itself.
bool waylandCompositorAnswers(std::string& cause);
// How long a start-up step may wait for the display server (SDL's video
// driver starting, the window, its OpenGL context) before the program gives
// up: far above what a loaded machine takes, and still an answer.
inline constexpr int displayWaitSeconds = 10;
// While one lives, the step it covers may wait on the display at most
// displayWaitSeconds; past that the process ends with "No display found: WHAT
// did not answer within 10 s" on standard error and exit code 1
// (display_wait_linux.cpp; nothing is waited on elsewhere).
class DisplayWaitLimit {
  public:
    explicit DisplayWaitLimit(const char* what);
    ~DisplayWaitLimit();
    DisplayWaitLimit(const DisplayWaitLimit&) = delete;
    DisplayWaitLimit& operator=(const DisplayWaitLimit&) = delete;

  private:
    struct Watch;
    Watch* watch_ = nullptr;
};
// On X11: when the connection to the display is lost, one line on standard
// error and the process ends at once (exit's handlers would use the dead
// connection and never return).
void endPromptlyWhenTheDisplayIsLost();
// After SDL has taken SIGINT and SIGTERM: a hang-up ends the program as they
// do (hangup_posix.cpp).
void endOnHangUpAsOnTermination();

// In the browser the page decides the canvas's size (page_area_web.cpp): a
// captioned window's client area is the drawing-buffer size the page makes room
// for (its CSS size times the pixel ratio, within the page's pixel budget,
// Module.canvasPixelSize). On the desktop (page_area_desktop.cpp) windows keep
// the sizes the program gives them and nothing here does anything.
// Replaces width and height with the page's size for a window of this style;
// false (and nothing changed) where the page gives none.
bool clientSizeOnPage(DWORD style, int& width, int& height);
// Resizes the first live window, when captioned, to the page's size when the
// page has changed it (SDL then reports the change, which becomes WM_SIZE);
// not while a session is replayed, whose window keeps the recording's size.
void followPageArea();
// The scale the page's text is drawn at: pixels per 1/96 inch on the canvas
// (the pixel ratio within the page's budget, less where the help page would
// not fit); false where the page gives none.
bool pagePixelRatio(float& ratio);

// Gives the program's windows the name desktops know it by, before SDL's video
// starts (desktop_name_<target>.cpp).
void nameWindowClassForDesktop();

const WindowClassEntry* findClass(std::string_view name);
// Adds a class; its atom, or 0 when the name is taken.
ATOM addClass(const WindowClassEntry& entry);
// Removes a class and frees its destroyed windows. False while one of its
// windows is still alive, or when there is no such class.
bool removeClass(std::string_view name);

// Takes ownership of a new record.
void addWindow(WindowRecord* window);
// The record behind a handle when it is a window of ours that is not destroyed.
WindowRecord* liveWindow(HWND window);
// The live window that owns the SDL window with this id, or null.
WindowRecord* windowForSdlId(Uint32 id);
// The first live window, or null.
WindowRecord* firstLiveWindow();

// The frame around a window of this style: the window manager's frame for a
// captioned style (as last reported, zero until it is), none otherwise.
FrameInsets frameFor(DWORD style);
// Learns the window manager's frame from a shown, captioned window.
void learnFrame(const WindowRecord& window);

// Under a window manager, right after the client area was put at x, y: pumps
// SDL's events until the window has stayed there for a moment (a second at
// most), putting it back when it lands elsewhere. A window manager that is
// still re-framing the window (its border just came back) may apply the move
// to the old frame and leave the client area off by the frame's width.
// Nothing happens for a borderless or hidden window, or where no window
// manager has framed a window.
void holdClientPosition(WindowRecord& window, int x, int y);

// A window placed before the frame was known gets its client area put where
// that placement meant it, once the window manager has reported its frame.
void settlePlacement(WindowRecord& window);

// Sends WM_SIZE with the current client size to the window procedure, when
// always is set or the size differs from the one last sent.
void deliverClientSize(WindowRecord& window, bool always);

} // namespace sdl_window
