#include "tests/e2e/harness.h"

#include "tests/e2e/test_processors.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadlineAfter(double seconds) {
    return Clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0));
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// The current environment with DISPLAY replaced (left out when empty) and the
// extra entries added.
std::vector<std::string> environmentWith(const std::string& display,
                                         const std::vector<std::string>& extra) {
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0) {
            entries.emplace_back(*e);
        }
    }
    if (!display.empty()) {
        entries.push_back("DISPLAY=" + display);
    }
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

// Forks and executes arguments (searched on PATH); stdout and stderr go to the
// given descriptors (-1: /dev/null). It runs on the test's processors when
// CTest gave it some. The child's pid, or -1.
pid_t spawn(std::vector<std::string> arguments, std::vector<std::string> environment,
            const std::string& directory, int outFd, int errFd, int keepFd = -1) {
    std::vector<char*> argv = pointersTo(arguments);
    std::vector<char*> envp = pointersTo(environment);
    const cpu_set_t* processors = childProcessorSet();
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    setpgid(0, 0); // its own group, so that a kill reaches its children too
    if (processors != nullptr) {
        sched_setaffinity(0, sizeof *processors, processors);
    }
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(outFd >= 0 ? outFd : devNull, STDOUT_FILENO);
    dup2(errFd >= 0 ? errFd : devNull, STDERR_FILENO);
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != keepFd) {
            close(fd);
        }
    }
    if (!directory.empty() && chdir(directory.c_str()) != 0) {
        _exit(127);
    }
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
}

std::optional<int> reap(pid_t pid, bool wait) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, wait ? 0 : WNOHANG);
    if (done != pid) {
        return std::nullopt;
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

void stop(pid_t pid) {
    if (pid <= 0) {
        return;
    }
    kill(-pid, SIGTERM);
    const auto deadline = deadlineAfter(3.0);
    while (Clock::now() < deadline) {
        if (reap(pid, false)) {
            return;
        }
        pause(0.02);
    }
    kill(-pid, SIGKILL);
    reap(pid, true);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> withAll(std::vector<std::string> first,
                                 const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// weston's desktop: plain magenta (told apart from windows in clientArea), no
// panel, no lock screen, no animations that would show a window half drawn.
constexpr const char* westonIni = "[core]\n"
                                  "idle-time=0\n"
                                  "\n"
                                  "[shell]\n"
                                  "background-image=\n"
                                  "background-color=0xffff00ff\n"
                                  "panel-position=none\n"
                                  "locking=false\n"
                                  "animation=none\n"
                                  "close-animation=none\n"
                                  "startup-animation=none\n"
                                  "focus-animation=none\n";

// The first and last index whose value is above the threshold, as a span;
// nullopt when none is.
std::optional<std::pair<int, int>> spanAbove(const std::string& values, unsigned char threshold) {
    int first = -1, last = -1;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (static_cast<unsigned char>(values[i]) > threshold) {
            first = first < 0 ? static_cast<int>(i) : first;
            last = static_cast<int>(i);
        }
    }
    if (first < 0) {
        return std::nullopt;
    }
    return std::make_pair(first, last - first + 1);
}

} // namespace

std::string programPath() {
    return VANTOREL_EXECUTABLE;
}

std::string repositoryRoot() {
    return VANTOREL_SOURCE_ROOT;
}

void pause(double seconds) {
    std::this_thread::sleep_for(
        std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0)));
}

int runCommand(const std::string& display, const std::vector<std::string>& arguments,
               std::string* output) {
    int pipeFds[2] = {-1, -1};
    if (output != nullptr && pipe(pipeFds) != 0) {
        return -1;
    }
    if (!arguments.empty() && arguments.front() == programPath()) {
        takeTurnWithoutAllocation();
    }
    const pid_t pid = spawn(arguments, environmentWith(display, {}), "", pipeFds[1], pipeFds[1]);
    if (output != nullptr) {
        close(pipeFds[1]);
        char buffer[4096];
        ssize_t n = 0;
        output->clear();
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
            output->append(buffer, static_cast<std::size_t>(n));
        }
        close(pipeFds[0]);
    }
    if (pid < 0) {
        return -1;
    }
    const std::optional<int> code = reap(pid, true);
    return code ? *code : -1;
}

VirtualScreen::VirtualScreen(int width, int height) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return;
    }
    // Xvfb picks a free display number and writes it to the descriptor.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    server_ = spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", screen,
                     "-nolisten", "tcp", "-noreset"},
                    environmentWith("", {}), "", -1, -1, pipeFds[1]);
    close(pipeFds[1]);
    std::string number;
    pollfd wanted{pipeFds[0], POLLIN, 0};
    const auto deadline = deadlineAfter(20.0);
    while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
        if (poll(&wanted, 1, 200) > 0) {
            char buffer[16];
            const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            number.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(pipeFds[0]);
    const std::size_t end = number.find('\n');
    if (end == std::string::npos || end == 0) {
        stop(server_);
        server_ = -1;
        return;
    }
    display_ = ":" + number.substr(0, end);
}

VirtualScreen::~VirtualScreen() {
    stop(windowManager_);
    stop(server_);
}

void VirtualScreen::killServer() {
    if (server_ > 0) {
        kill(-server_, SIGKILL);
        reap(server_, true);
        server_ = -1;
    }
}

bool VirtualScreen::startWindowManager() {
    if (!ok()) {
        return false;
    }
    windowManager_ = spawn({"openbox"}, environmentWith(display_, {}), "", -1, -1);
    // openbox announces itself through _NET_SUPPORTING_WM_CHECK on the root.
    const auto deadline = deadlineAfter(10.0);
    while (Clock::now() < deadline) {
        std::string properties;
        runCommand(display_, {"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, &properties);
        if (properties.find("window id") != std::string::npos) {
            return true;
        }
        pause(0.1);
    }
    return false;
}

Compositor::Compositor(const VirtualScreen& screen) : display_(screen.display()) {
    std::string size;
    char pattern[] = "/tmp/vantorel-weston-XXXXXX";
    if (!screen.ok() || mkdtemp(pattern) == nullptr || // mkdtemp makes it 0700
        runCommand(display_, {"xdotool", "getdisplaygeometry"}, &size) != 0) {
        return;
    }
    runtimeDirectory_ = pattern;
    socketName_ = "wayland-vantorel-e2e";
    std::ofstream(runtimeDirectory_ + "/weston.ini") << westonIni;
    std::istringstream dimensions(size);
    dimensions >> width_ >> height_;
    const int width = width_, height = height_;
    server_ =
        spawn({"weston", "--backend=x11-backend.so", "--use-pixman", "--socket=" + socketName_,
               "--width=" + std::to_string(width), "--height=" + std::to_string(height),
               "--config=" + runtimeDirectory_ + "/weston.ini",
               "--log=" + runtimeDirectory_ + "/weston.log"},
              environmentWith(display_, {"XDG_RUNTIME_DIR=" + runtimeDirectory_}), "", -1, -1);
    // Ready once its window is up and the desktop is drawn (no window on it).
    XSession session(display_);
    // Up and left of the middle: never under the pointer, which weston draws
    // at 0, 0 or, once the X pointer entered its window, in the middle.
    const std::string middle =
        "1x1+" + std::to_string(width / 2 - 50) + "+" + std::to_string(height / 2 - 50);
    const auto deadline = deadlineAfter(30.0);
    unsigned long window = 0;
    bool ready = false;
    std::string lastColour;
    while (!ready && Clock::now() < deadline && session.ok() && !reap(server_, false)) {
        std::string found;
        if (window == 0 &&
            runCommand(display_,
                       {"xdotool", "search", "--onlyvisible", "--class", "^Weston Compositor$"},
                       &found) == 0) {
            window = std::strtoul(found.c_str(), nullptr, 10); // its name is _NET_WM_NAME only
        }
        std::string colour;
        ready = window != 0 &&
                runCommand(display_,
                           {"import", "-window", "root", "-crop", middle, "-depth", "8", "-format",
                            "%[hex:p{0,0}]", "info:"},
                           &colour) == 0 &&
                colour.find("FF00FF") != std::string::npos;
        lastColour = colour;
        pause(ready ? 0.0 : 0.1);
    }
    if (!ready || !session.focus(window)) {
        failure_ = "weston's window " + std::to_string(window) +
                   " not ready; the pixel near the middle " + lastColour;
        return;
    }
    // weston's pointer starts at 0, 0 and moves by the X pointer's motion from
    // there: a move to the corner and back puts it in the middle of the screen,
    // inside a window weston places (half the screen or larger, centred or not).
    runCommand(display_, {"xdotool", "mousemove", "0", "0"});
    runCommand(display_,
               {"xdotool", "mousemove", std::to_string(width / 2), std::to_string(height / 2)});
    window_ = window;
}

Compositor::~Compositor() {
    stop(server_);
    if (!runtimeDirectory_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtimeDirectory_, ignored);
    }
}

std::vector<std::string> Compositor::environment() const {
    return {"XDG_RUNTIME_DIR=" + runtimeDirectory_, "WAYLAND_DISPLAY=" + socketName_,
            "SDL_VIDEODRIVER=wayland"};
}

std::optional<WindowGeometry> Compositor::clientArea() const {
    // The background is magenta, darker where a window casts its shadow: red
    // and blue well above green, which no pixel of the program's has (its
    // black sky has none of either). Every other pixel white, the background
    // black, averaged down to one row and one column: a column of the window
    // is at least a quarter white, the pointer's few pixels are far below that.
    const std::string path = runtimeDirectory_ + "/screen.png";
    if (!ok() || runCommand(display_, {"import", "-window", "root", path}) != 0) {
        return std::nullopt;
    }
    const auto profile = [&](const std::string& scale) {
        std::string values;
        const int code = runCommand(display_, {"convert",
                                               path,
                                               "-separate",
                                               "(",
                                               "-clone",
                                               "0,2",
                                               "-evaluate-sequence",
                                               "min",
                                               ")",
                                               "-delete",
                                               "0,2",
                                               "-compose",
                                               "minus_dst",
                                               "-composite",
                                               "-threshold",
                                               "25%",
                                               "-negate",
                                               "-scale",
                                               scale,
                                               "-depth",
                                               "8",
                                               "gray:-"},
                                    &values);
        return code == 0 ? spanAbove(values, 64) : std::nullopt;
    };
    const auto columns = profile(std::to_string(width_) + "x1!");
    const auto rows = profile("1x" + std::to_string(height_) + "!");
    if (!columns || !rows) {
        return std::nullopt;
    }
    return WindowGeometry{columns->first, rows->first, columns->second, rows->second};
}

bool Compositor::loseKeyboard() const {
    return ok() && XSession(display_).sendFocusOut(window_);
}

std::string Compositor::log() const {
    return failure_ + "\n" + readFile(runtimeDirectory_ + "/weston.log");
}

Program::Program(const VirtualScreen& screen, const std::vector<std::string>& environment,
                 const std::string& workingDirectory, const std::vector<std::string>& command)
    : Program(screen.display(), environment, workingDirectory, command) {}

Program::Program(const std::string& display, const std::vector<std::string>& environment,
                 const std::string& workingDirectory, const std::vector<std::string>& command)
    : Program(display, nullptr, environment, workingDirectory, command) {}

Program::Program(const Compositor& compositor, const std::vector<std::string>& environment,
                 const std::string& workingDirectory)
    : Program(compositor.display(), &compositor, withAll(compositor.environment(), environment),
              workingDirectory, {}) {}

// The program's DISPLAY is the screen's, or none on a compositor (the harness
// still drives weston's X window on that screen).
Program::Program(const std::string& display, const Compositor* compositor,
                 const std::vector<std::string>& environment, const std::string& workingDirectory,
                 const std::vector<std::string>& command)
    : display_(display), compositor_(compositor), session_(std::make_unique<XSession>(display)) {
    char pattern[] = "/tmp/vantorel-e2e-XXXXXX";
    const int logFd = mkstemp(pattern);
    logPath_ = pattern;
    std::vector<std::string> extra{"VANTOREL_NO_MESSAGE_BOX=1"};
    extra.insert(extra.end(), environment.begin(), environment.end());
    takeTurnWithoutAllocation();
    const std::vector<std::string> argv = command.empty() ? std::vector{programPath()} : command;
    pid_ = spawn(argv, environmentWith(compositor_ ? "" : display_, extra), workingDirectory, logFd,
                 logFd);
    ::close(logFd);
}

Program::~Program() {
    if (!exitCode_) {
        stop(pid_);
    }
    unlink(logPath_.c_str());
}

bool Program::running() {
    if (pid_ <= 0 || exitCode_) {
        return false;
    }
    exitCode_ = reap(pid_, false);
    return !exitCode_;
}

unsigned long Program::waitForWindow(double seconds) {
    const auto deadline = deadlineAfter(seconds);
    while (Clock::now() < deadline && running() && session_->ok()) {
        if (compositor_ != nullptr) {
            // Anything on weston's desktop is the program's window.
            const std::optional<WindowGeometry> area = compositor_->clientArea();
            window_ = area && area->width >= 100 && area->height >= 100 ? compositor_->window() : 0;
        } else {
            window_ = session_->findViewableWindow("Vantorel");
        }
        if (window_ != 0) {
            return window_;
        }
        pause(0.05);
    }
    return 0;
}

std::optional<WindowGeometry> Program::clientGeometry() const {
    if (compositor_ != nullptr) {
        return compositor_->clientArea();
    }
    WindowGeometry geometry;
    if (!session_->geometry(window_, geometry)) {
        return std::nullopt;
    }
    return geometry;
}

std::string Program::windowClass() const {
    return session_->windowClass(window_);
}

std::vector<long> Program::frameExtents() const {
    return session_->frameExtents(window_);
}

std::vector<std::string> Program::windowStates() const {
    return session_->windowStates(window_);
}

bool Program::key(const std::string& keys) {
    return runCommand(display_, {"xdotool", "key", "--clearmodifiers", keys}) == 0;
}

bool Program::keyDown(const std::string& keys) {
    return runCommand(display_, {"xdotool", "keydown", keys}) == 0;
}

bool Program::keyUp(const std::string& keys) {
    return runCommand(display_, {"xdotool", "keyup", keys}) == 0;
}

bool Program::keySequence(const std::vector<std::string>& steps) {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), steps.begin(), steps.end());
    return runCommand(display_, command) == 0;
}

bool Program::press(const std::string& keys, double holdSeconds) {
    const bool down = keyDown(keys);
    pause(holdSeconds);
    return keyUp(keys) && down;
}

bool Program::moveMouseBy(int dx, int dy) {
    return runCommand(display_, {"xdotool", "mousemove_relative", "--", std::to_string(dx),
                                 std::to_string(dy)}) == 0;
}

bool Program::click(int button) {
    return runCommand(display_, {"xdotool", "click", std::to_string(button)}) == 0;
}

bool Program::buttonDown(int button) {
    return runCommand(display_, {"xdotool", "mousedown", std::to_string(button)}) == 0;
}

bool Program::buttonUp(int button) {
    return runCommand(display_, {"xdotool", "mouseup", std::to_string(button)}) == 0;
}

bool Program::wheel(int notches) {
    const std::string button = notches > 0 ? "4" : "5";
    const int count = notches > 0 ? notches : -notches;
    // The program takes one step per frame in which the wheel turned, so the
    // notches come a slow frame apart (xdotool's own gap is 100 ms).
    return count == 0 ||
           runCommand(display_, {"xdotool", "click", "--repeat", std::to_string(count), "--delay",
                                 "300", button}) == 0;
}

bool Program::focusProgram() {
    if (compositor_ == nullptr) {
        return session_->focus(window_);
    }
    // On Wayland the X focus goes to weston's window, and a left click (which
    // the program ignores) into the program's window gives it weston's
    // keyboard, as a user's click does. The X focus alone is not enough:
    // weston keeps its FocusIn until the KeymapNotify behind it and forgets it
    // when the two arrive in separate reads, which a loaded machine makes
    // likely; weston's keyboard then stays with no window, and no later
    // SetInputFocus to a window already focused tells it otherwise.
    if (!session_->focus(compositor_->window())) {
        return false;
    }
    pause(0.1);
    return click(1);
}

bool Program::focusElsewhere() {
    return session_->focusDecoy();
}

bool Program::hasFocus() const {
    return window_ != 0 && session_->focusedWindow() == window_;
}

bool Program::screenshot(const std::string& path) const {
    return runCommand(display_, {"import", "-window", "root", path}) == 0;
}

bool Program::windowScreenshot(const std::string& path) const {
    if (compositor_ != nullptr) {
        const std::optional<WindowGeometry> area = compositor_->clientArea();
        const std::string crop = area ? std::to_string(area->width) + "x" +
                                            std::to_string(area->height) + "+" +
                                            std::to_string(area->x) + "+" + std::to_string(area->y)
                                      : std::string();
        return area && runCommand(display_, {"import", "-window", "root", "-crop", crop, "+repage",
                                             path}) == 0;
    }
    // Bounded: for a window that has gone (the program ended meanwhile) import
    // says so, then waits without end; the caller wants a failure it can
    // explain with the program's output.
    return window_ != 0 && runCommand(display_, {"timeout", "60", "import", "-window",
                                                 std::to_string(window_), path}) == 0;
}

bool Program::close() {
    return compositor_ == nullptr && session_->requestClose(window_);
}

std::optional<int> Program::waitForExit(double seconds) {
    const auto deadline = deadlineAfter(seconds);
    while (running() && Clock::now() < deadline) {
        pause(0.02);
    }
    return exitCode_;
}

void Program::abandonDisplayConnection() {
    static_cast<void>(session_.release()); // deliberately never closed
}

double Program::cpuSeconds() const {
    // Fields 14 and 15 of /proc/<pid>/stat, after the command name in brackets.
    const std::string stat = readFile("/proc/" + std::to_string(pid_) + "/stat");
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 2 > stat.size()) {
        return 0.0;
    }
    std::istringstream fields(stat.substr(nameEnd + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14) {
            user = std::strtoull(field.c_str(), nullptr, 10);
        } else if (index == 15) {
            system = std::strtoull(field.c_str(), nullptr, 10);
        }
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string Program::output() const {
    return readFile(logPath_);
}

} // namespace e2e
