#include "app/command_line.h"

#include <charconv>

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
    std::string text =
        "Usage: vantorel [--help | --version]\n"
        "       vantorel [--record FILE | --replay FILE] [--screenshot FRAME:PATH]...\n"
        "                [--frames N] [--stats | --stats=json]\n\nVantorel ";
    text += version;
    text += R"(: an interactive demonstration of a quaternion camera.
One window shows an 8 x 8 stone floor under a spot light and a ship model;
the keyboard and the mouse drive the camera in four behaviours: First
Person, Spectator, Flight and Orbit. Alt+Enter switches to full screen.

Options:
  --record FILE          write this session to FILE: the frame timer's counter,
                         every keyboard and mouse read, the window's messages
                         (focus, size, close) and a checksum of the camera and
                         settings per frame; it streams into FILE.partial,
                         renamed to FILE when the program closes (ESC, the
                         close button, SIGINT, SIGTERM or SIGHUP), so a killed
                         run leaves its frames in FILE.partial and an earlier
                         FILE whole
  --replay FILE          play a recorded session back, frame for frame, with
                         the same content files, window and screen size; stops
                         with exit code 1 at the first frame whose camera or
                         settings differ from the recording, 0 after its last;
                         ESC, the close button or a signal end it early with
                         exit code 3 and the frame it was at
  --screenshot FRAME:PATH  save what frame FRAME (1 is the first) drew as a PNG
                         file, written beside PATH and renamed to it when
                         complete; may be given several times
A FILE or PATH that is a folder, a FIFO, a device or one of the content files
is refused before the window opens (exit code 1); a recording or screenshot
that could not be written whole is named with the reason (exit code 4).
  --frames N             end the run after N frames
  --stats, --stats=json  at exit, print the number of frames, the mean frame
                         rate and the 50th, 90th and 99th percentile and the
                         longest frame time in milliseconds (wall-clock time)
                         as one line, or as a JSON object
Any other argument is ignored. The session file's format is described in
docs/session-files.md.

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

namespace {

bool readPositive(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    const auto [stop, problem] = std::from_chars(text.data(), end, value);
    return problem == std::errc{} && stop == end && value > 0;
}

// "FRAME:PATH", FRAME a whole number from 1.
bool readScreenshot(std::string_view text, ScreenshotRequest& request) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon + 1 == text.size()) {
        return false;
    }
    request.path = std::string(text.substr(colon + 1));
    return readPositive(text.substr(0, colon), request.frame);
}

} // namespace

bool readRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error) {
    options = RunOptions{};
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool takesValue = argument == "--record" || argument == "--replay" ||
                                argument == "--screenshot" || argument == "--frames";
        if (takesValue && i + 1 >= argc) {
            error = std::string(argument) + " needs a value";
            return false;
        }
        if (argument == "--record" || argument == "--replay") {
            if (options.mode != SessionMode::Live) {
                error = "only one of --record and --replay can be given, once";
                return false;
            }
            options.mode = argument == "--record" ? SessionMode::Record : SessionMode::Replay;
            options.sessionPath = argv[++i];
        } else if (argument == "--screenshot") {
            ScreenshotRequest request;
            if (!readScreenshot(argv[++i], request)) {
                error = std::string("--screenshot wants FRAME:PATH with FRAME from 1, not \"") +
                        argv[i] + "\"";
                return false;
            }
            options.screenshots.push_back(request);
        } else if (argument == "--frames") {
            if (!readPositive(argv[++i], options.frameLimit)) {
                error =
                    std::string("--frames wants a whole number from 1, not \"") + argv[i] + "\"";
                return false;
            }
        } else if (argument == "--stats") {
            options.stats = StatsFormat::Line;
        } else if (argument == "--stats=json") {
            options.stats = StatsFormat::Json;
        }
    }
    return true;
}
