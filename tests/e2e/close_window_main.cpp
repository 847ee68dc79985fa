// vantorel_close_window [title]: asks the viewable window with this title
// (default "Vantorel") on $DISPLAY to close, as a window manager's close button
// does. Exit code 0 when the request was sent, 1 when there is no such window.
#include "tests/e2e/x11_session.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    const std::string title = argc > 1 ? argv[1] : "Vantorel";
    e2e::XSession session(display ? display : "");
    if (!session.ok()) {
        std::fprintf(stderr, "vantorel_close_window: cannot open display\n");
        return 1;
    }
    const unsigned long window = session.findViewableWindow(title);
    if (window == 0 || !session.requestClose(window)) {
        std::fprintf(stderr, "vantorel_close_window: no window titled \"%s\"\n", title.c_str());
        return 1;
    }
    return 0;
}
