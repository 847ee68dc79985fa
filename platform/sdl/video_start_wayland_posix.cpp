// Whether a Wayland compositor answers on the socket SDL's Wayland driver would
// use. libwayland connects to any socket that accepts a connection and then
// waits for the compositor's reply without a time limit, so a socket left by a
// stopped compositor, or held by a process that never replies, would hold the
// program inside SDL's start-up for ever. Here the socket is asked once for a
// reply (a wl_display.sync request) and given a few seconds to give one.
#include "platform/sdl/window_registry.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Long enough for a compositor on a busy machine, short enough that the
// program still says there is no display within five seconds.
constexpr int replyMilliseconds = 3000;

// The socket libwayland's wl_display_connect(nullptr) would use; empty when it
// takes a descriptor it was given (WAYLAND_SOCKET) or cannot name one.
std::string compositorSocketPath() {
    if (std::getenv("WAYLAND_SOCKET") != nullptr) {
        return {};
    }
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const std::string display = name != nullptr && name[0] != '\0' ? name : "wayland-0";
    if (display[0] == '/') {
        return display;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && runtime[0] != '\0' ? std::string(runtime) + "/" + display
                                                    : std::string();
}

// Closes the descriptor however the check leaves.
struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

// wl_display (object 1), request 0 (sync), a new wl_callback with id 2: the
// compositor replies with the callback's done event.
bool sendSync(int fd) {
    const std::uint32_t request[3] = {1u, (12u << 16) | 0u, 2u};
    return send(fd, request, sizeof request, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof request);
}

// Waits for the first bytes of a reply; false on silence, an error or the end
// of the connection.
bool replyArrives(int fd) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(replyMilliseconds);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd wanted{fd, POLLIN, 0};
        const int ready = poll(&wanted, 1, static_cast<int>(left));
        if (ready > 0) {
            char byte = 0;
            return recv(fd, &byte, 1, MSG_PEEK) == 1;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

} // namespace

namespace sdl_window {

bool waylandCompositorAnswers(std::string& cause) {
    const std::string path = compositorSocketPath();
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return true; // nothing to check here: SDL's driver finds its own answer
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    Socket probe{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (probe.fd < 0 ||
        connect(probe.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Refused or absent: SDL's driver fails at once and says why. A queue
        // too full to take the connection (EAGAIN) is a compositor that is
        // not answering either.
        if (probe.fd >= 0 && errno == EAGAIN) {
            cause = "no Wayland compositor answers on " + path;
            return false;
        }
        return true;
    }
    // Video may be asked for again after a failure: a socket found silent is
    // not waited on a second time.
    static std::string silentPath;
    if (path == silentPath || !sendSync(probe.fd) || !replyArrives(probe.fd)) {
        silentPath = path;
        cause = "no Wayland compositor answers on " + path;
        return false;
    }
    return true;
}

} // namespace sdl_window
