#include "app/command_line.h"

CommandLineRequest readCommandLine(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            return CommandLineRequest::ShowHelp;
        }
        if (argument == "--version") {
            return CommandLineRequest::ShowVersion;
        }
    }
    return CommandLineRequest::RunProgram;
}

std::string helpText(std::string_view version) {
    std::string text = "Usage: vantorel [--help | --version]\n\nVantorel ";
    text += version;
    text += R"(: an interactive demonstration of a quaternion camera.
One window shows an 8 x 8 stone floor under a spot light and a ship model;
the keyboard and the mouse drive the camera in four behaviours: First
Person, Spectator, Flight and Orbit. Alt+Enter switches to full screen.

The program takes no other arguments; any other argument is ignored.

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
box, and the program ends.

Processors: the main thread runs on the lowest-numbered processor the program
may use, the graphics driver's threads on all of them; choose them with
taskset, for example "taskset -c 2-5 vantorel".
)";
    return text;
}

std::string versionText(std::string_view version) {
    std::string text = "vantorel ";
    text += version;
    text += '\n';
    return text;
}
