#pragma once
// End-to-end harness: a private X server, the real program started on it from
// the repository root, and real X input, screenshots and the close button.
//
//   e2e::VirtualScreen screen;                 // Xvfb on a free display, 1920x1080x24
//   ASSERT_TRUE(screen.ok());
//   e2e::Program program(screen);              // build/.../app/vantorel
//   ASSERT_NE(program.waitForWindow(), 0u) << program.output();
//   program.key("Escape");                     // xdotool, to the focused window
//   EXPECT_EQ(program.waitForExit(10.0), 0);
//
// The program runs with VANTOREL_NO_MESSAGE_BOX=1, so a failed start-up prints
// its box text (see output()) instead of waiting for a click. Every wait has a
// time-out; a program still running when its Program goes away is killed.
#include "tests/e2e/x11_session.h"

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The program under test and the repository root it is started from.
std::string programPath();
std::string repositoryRoot();

// Runs a command to completion with DISPLAY set; its exit code, or -1. What it
// writes to standard output and standard error comes back through output when
// given (otherwise both are discarded).
int runCommand(const std::string& display, const std::vector<std::string>& arguments,
               std::string* output = nullptr);

class VirtualScreen {
  public:
    explicit VirtualScreen(int width = 1920, int height = 1080);
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    bool ok() const { return !display_.empty(); }
    const std::string& display() const { return display_; } // ":N"
    // Starts openbox on this screen, for tests that need a window manager
    // (minimising, window frames). True once it has taken over the screen.
    bool startWindowManager();
    // Kills the X server at once, as a crash or a dropped connection would.
    void killServer();

  private:
    pid_t server_ = -1;
    pid_t windowManager_ = -1;
    std::string display_;
};

// weston on a VirtualScreen: its X11 back end (pixman renderer) draws the
// Wayland desktop into one X window that fills the screen and hands that
// window's X input (xdotool) to its Wayland clients. Its runtime folder
// (XDG_RUNTIME_DIR, mode 0700), socket and weston.ini are the test's own: a
// plain magenta desktop without panel or animations, so that a client's
// window is found in a screenshot. Stopped, and its folder removed, with it.
//
//   e2e::Compositor compositor(screen);
//   ASSERT_TRUE(compositor.ok()) << compositor.log();
//   e2e::Program program(compositor); // SDL_VIDEODRIVER=wayland, no DISPLAY
class Compositor {
  public:
    explicit Compositor(const VirtualScreen& screen);
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    bool ok() const { return window_ != 0; }
    const std::string& display() const { return display_; } // the X display weston draws on
    unsigned long window() const { return window_; }        // weston's X window
    // What a client needs: XDG_RUNTIME_DIR, WAYLAND_DISPLAY and
    // SDL_VIDEODRIVER=wayland.
    std::vector<std::string> environment() const;
    // The area of the screen that is not the desktop's background (the
    // client's window; the whole screen in full screen), ignoring the
    // pointer; nullopt when there is none.
    std::optional<WindowGeometry> clientArea() const;
    // Leaves weston's keyboard with no window while the X focus stays on
    // weston's window, as when weston misses the FocusIn of a focus change
    // (it drops one whose KeymapNotify comes in a later read).
    bool loseKeyboard() const;
    std::string log() const;

  private:
    std::string display_;
    std::string runtimeDirectory_;
    std::string socketName_;
    std::string failure_;        // why it is not ok
    int width_ = 0, height_ = 0; // the screen's
    pid_t server_ = -1;
    unsigned long window_ = 0;
};

class Program {
  public:
    // Starts the program with DISPLAY set and the given extra "NAME=value"
    // environment entries, in the repository root unless told otherwise. A
    // command (an executable and its arguments) starts that instead of the
    // built program, for example an installed copy.
    explicit Program(const VirtualScreen& screen, const std::vector<std::string>& environment = {},
                     const std::string& workingDirectory = repositoryRoot(),
                     const std::vector<std::string>& command = {});
    // The same on a display named ":N"; an empty name starts it with neither
    // DISPLAY nor WAYLAND_DISPLAY set (the window and input calls then fail).
    Program(const std::string& display, const std::vector<std::string>& environment,
            const std::string& workingDirectory = repositoryRoot(),
            const std::vector<std::string>& command = {});
    // On a Wayland compositor: the compositor's environment, without DISPLAY.
    // X input then goes to weston's window, which passes it on; the window is
    // weston's X window, its geometry the client area found on the screen,
    // and close() is not available (it returns false).
    explicit Program(const Compositor& compositor, const std::vector<std::string>& environment = {},
                     const std::string& workingDirectory = repositoryRoot());
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // Waits for a viewable window titled "Vantorel"; its X id, or 0 when none
    // appeared in time or the program ended first.
    unsigned long waitForWindow(double seconds = 30.0);
    unsigned long window() const { return window_; }
    std::optional<WindowGeometry> clientGeometry() const;
    std::string windowClass() const;
    // The window manager's view of the window (see XSession).
    std::vector<long> frameExtents() const;
    std::vector<std::string> windowStates() const;

    // X input through xdotool, to whatever has the focus.
    bool key(const std::string& keys);     // "Escape", "alt+Return", "w"
    bool keyDown(const std::string& keys); // held until keyUp
    bool keyUp(const std::string& keys);
    // One xdotool run of several steps, so that they follow each other as
    // quickly as xdotool sends them: {"keydown", "alt", "sleep", "0.2", ...}.
    bool keySequence(const std::vector<std::string>& steps);
    // Holds the keys down for a while, as a person does, then lets go. (A
    // key() tap reaches the program too: a press between two polls shows in
    // the next one.) Every program binds its main thread to the lowest
    // processor it may use; tests run side by side give their programs
    // processors of their own (test_processors.h).
    bool press(const std::string& keys, double holdSeconds = 1.0);
    bool moveMouseBy(int dx, int dy);
    bool click(int button); // 1 left, 2 middle, 3 right
    bool buttonDown(int button);
    bool buttonUp(int button);
    bool wheel(int notches); // positive: away from the user

    // On Wayland: the X focus to weston's window and a left click where
    // weston's pointer is (the program's window unless a test moved it away),
    // which makes weston hand its keyboard to the program.
    bool focusProgram();
    bool focusElsewhere(); // a window of the harness's own takes the focus
    bool hasFocus() const;

    // PNG of the whole screen, or of the program's window only.
    bool screenshot(const std::string& path) const;
    bool windowScreenshot(const std::string& path) const;

    // Asks the window to close as a window manager's close button does.
    bool close();
    // The exit code, 128 + signal for a signal, or nullopt while still running
    // after the time-out.
    std::optional<int> waitForExit(double seconds);
    // Processor time the program has used so far, all its threads, in seconds.
    double cpuSeconds() const;
    // What it wrote to standard output and standard error.
    std::string output() const;
    // For a test that kills the server: the harness's own connection is left
    // unclosed, since closing a dead one makes Xlib end the test process.
    void abandonDisplayConnection();

  private:
    Program(const std::string& display, const Compositor* compositor,
            const std::vector<std::string>& environment, const std::string& workingDirectory,
            const std::vector<std::string>& command);

    std::string display_;
    const Compositor* compositor_ = nullptr; // set on Wayland
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    unsigned long window_ = 0;
    std::string logPath_;
    std::unique_ptr<XSession> session_;
};

// Sleeps, in seconds.
void pause(double seconds);

} // namespace e2e
