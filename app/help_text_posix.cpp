/*
 * Supplies the closing sections of the help for targets with POSIX signals, an X11 or Wayland
 * display and taskset; helpText appends them last. The Windows text defines the same function, so
 * a program can link only one of the two.
 */
#include "app/help_text.h"

std::string targetHelpText() {
    // Printed exactly as laid out, line breaks included. The final newline is needed because
    // helpText adds nothing after this text.
    return R"(Ending a run: ESC, the window's close button, SIGINT (Ctrl+C in the
terminal), SIGTERM or SIGHUP (the terminal closed) close the window; a
recording is then written whole.

Controls: press H in the program to show or hide the help page, which lists
every key and what the mouse does in each behaviour; ESC quits. The same
list is in the manual page (man vantorel) and in the README.

Environment:
  DISPLAY, WAYLAND_DISPLAY   the display the window opens on (X11 or Wayland)
  SDL_VIDEODRIVER            "x11" or "wayland": which of the two to use
  VANTOREL_NO_MESSAGE_BOX=1  start-up errors go to standard error only,
                             without a dialog box
  LP_NUM_THREADS             Mesa's software renderer: how many threads draw

Files: the model, effect and texture files are read from a folder named
Content, found in the working directory, beside the executable or one of its
parent folders, or in the installed data folder (<prefix>/share/vantorel).

Errors: a start-up error is written to standard error and shown in a dialog
box, and the program ends with exit code 1.

Processors: the main thread runs on the lowest-numbered processor the program
may use, the graphics driver's threads on all of them; choose them with
taskset, for example "taskset -c 2-5 vantorel".
)";
}
