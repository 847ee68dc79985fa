/*
 * Turns the argument list first into one of three requests and then into run options, and builds
 * the texts that answer or refuse it. The caller asks readCommandLine first; when the program is
 * to run, readRunOptions walks the arguments once, looks each option's name up in a table, settles
 * where its value comes from and hands both to applyOption, which checks and stores them. After
 * the walk sameOutputTwice compares the collected outputs. A problem travels back as a reason in a
 * string, which refusalText wraps for display; nothing here prints or opens a file.
 */
#include "app/command_line.h"

#include "app/help_text.h"

#include <charconv>
#include <filesystem>
#include <vector>

// Compares whole arguments and looks at values too, so "--record --help" and "--bogus --help" both
// show the help instead of being refused. "--help=x" matches nothing here and is left for
// readRunOptions to refuse.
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

// Ends in a newline, which helpText needs for the blank line it puts after the synopsis.
std::string usageText() {
    return "Usage: vantorel [--help | --version]\n"
           "       vantorel [--record FILE | --replay FILE] [--screenshot FRAME:PATH]...\n"
           "                [--frames N] [--stats[=text|json]]\n";
}

// The reason comes in without a final newline: unknown option "--foo" gives a first line that
// starts with "vantorel: " and ends with the pointer to --help, and the usage follows on its own
// lines.
std::string refusalText(std::string_view error) {
    std::string text = "vantorel: ";
    text += error;
    text += " (see vantorel --help)\n";
    text += usageText();
    return text;
}

std::string helpText(std::string_view version) {
    std::string text = usageText() + "\nVantorel ";
    text += version;
    // The raw literal is printed exactly as laid out, so its line breaks and columns are those of
    // the output. A closing parenthesis directly followed by a double quote would end it early.
    text += R"(: an interactive demonstration of a quaternion camera.
One window shows an 8 x 8 stone floor under a spot light and a ship model;
the keyboard and the mouse drive the camera in four behaviours: First
Person, Spectator, Flight and Orbit. Alt+Enter switches to full screen.

Options (an option's value may follow it or be joined to it by "=", as in
--frames 300 or --frames=300; a value that starts with "-" only joined):
  --record FILE          write this session to FILE: the frame timer's counter,
                         every keyboard and mouse read, the window's messages
                         (focus, size, close) and a checksum of the camera and
                         settings per frame; it streams into FILE.partial,
                         renamed to FILE when the program closes (see Ending
                         a run), so a killed run leaves its frames in
                         FILE.partial and an earlier FILE whole
  --replay FILE          play a recorded session back, frame for frame, with
                         the same content files, window and screen size; stops
                         with exit code 1 at the first frame whose camera or
                         settings differ from the recording, 0 after its last;
                         ended early (see Ending a run), it stops with exit
                         code 3 and the frame it was at
  --screenshot FRAME:PATH  save what frame FRAME (1 is the first) drew as a PNG
                         file, written beside PATH and renamed to it when
                         complete; may be given several times
  --frames N             end the run after N frames
  --stats, --stats=text, --stats=json
                         at exit, print the number of frames, the mean frame
                         rate and the 50th, 90th and 99th percentile and the
                         longest frame time in milliseconds (wall-clock time)
                         as one line, or as a JSON object; the first frame
                         (the warm-up) is given apart as first_ms and left
                         out of the rest; only frames drawn while the window
                         is active count
An unknown option, an option with a missing or bad value, or two outputs
named as one file (a screenshot at FILE or FILE.partial) is refused with
exit code 2 before any window opens. Arguments that do not start with "-"
are ignored. The session file's format is described in docs/session-files.md.
A FILE or PATH that is a folder, a FIFO, a device, a read-only file or one of
the content files is refused before the window opens (exit code 1); a link
made at it during the run is refused when it is written; a recording or
screenshot that could not be written whole is named with the reason (exit
code 4).

Exit codes:
  0  the run ended as asked (see Ending a run; the frame limit, the last frame
     of a replay), or --help or --version answered
  1  start-up failed (no display, a content file missing or broken, no
     OpenGL 3.3 device, no window, a session file that cannot be opened, a
     FILE or PATH to write that is a folder, a FIFO, a device or content),
     a replay differs from its recording, or the display was lost
  2  a bad command line: an unknown option, a missing or bad value, two
     outputs to one file
  3  a replay ended before its last frame (see Ending a run)
  4  a screenshot or the recording could not be written whole

)";
    // The literal above closes with an empty line, so the target's first section starts at the
    // left edge with a gap before it.
    text += targetHelpText();
    return text;
}

std::string versionText(std::string_view version) {
    std::string text = "vantorel ";
    text += version;
    text += '\n';
    return text;
}

namespace {

// Whether an option takes a value: never, always (as "--name VALUE" or
// "--name=VALUE"), or only in the "--name=VALUE" form.
enum class ValueKind { None, Required, Optional };

// One row of the option table; the name includes its dashes. A new option needs a row here and a
// branch in applyOption: with the row alone it would be accepted and change nothing, as --help
// does there.
struct OptionName {
    std::string_view name;
    ValueKind value;
};

// clang-format off
constexpr OptionName knownOptions[] = {
    {"--help", ValueKind::None},
    {"-h", ValueKind::None},
    {"--version", ValueKind::None},
    {"--record", ValueKind::Required},
    {"--replay", ValueKind::Required},
    {"--screenshot", ValueKind::Required},
    {"--frames", ValueKind::Required},
    {"--stats", ValueKind::Optional},
};
// clang-format on

const OptionName* findOption(std::string_view name) {
    // The pointer returned leads into the constant table, so it stays valid for the whole run;
    // nullptr means the name is unknown.
    for (const OptionName& option : knownOptions) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

// The quotes keep an empty value visible in a message: "--frames=" is reported as not "".
std::string quoted(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 2);
    result += '"';
    result += text;
    result += '"';
    return result;
}

// The whole text has to be the number. "12x" fails because parsing stops before the end, "" and
// "+5" because no number is found, "0" and "-3" because they are not above zero, and a number too
// large for int through the error code. On failure value may already have been changed ("12x"
// leaves 12), so callers go by the result alone.
bool readPositive(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    const auto [stop, problem] = std::from_chars(text.data(), end, value);
    return problem == std::errc{} && stop == end && value > 0;
}

// "FRAME:PATH", FRAME a whole number from 1.
bool readScreenshot(std::string_view text, ScreenshotRequest& request) {
    // The first colon separates the two parts, so the path may hold more of them: "5:C:/a.png" is
    // frame 5 and path "C:/a.png". An empty path is refused here, an empty frame by readPositive.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon + 1 == text.size()) {
        return false;
    }
    request.path = std::string(text.substr(colon + 1));
    return readPositive(text.substr(0, colon), request.frame);
}

// One option with its value (nullptr: none given, only for the options whose
// value is optional) into options; false with the reason in error.
bool applyOption(std::string_view name, const char* value, RunOptions& options,
                 std::string& error) {
    // An absent value reads as empty text for the comparisons below, while value itself still
    // tells "--stats" (nullptr) from "--stats=" (empty, and refused).
    const std::string_view text = value != nullptr ? value : "";
    if (name == "--record" || name == "--replay") {
        // Reached by "--record=" and by an empty argument after the option, both of which
        // readRunOptions passes on as values.
        if (text.empty()) {
            error = std::string(name) + " needs a value";
            return false;
        }
        // The mode doubles as the mark that one of the two was already given: it leaves Live only
        // here, so a second --record is refused just like --record with --replay.
        if (options.mode != SessionMode::Live) {
            error = "only one of --record and --replay can be given, once";
            return false;
        }
        options.mode = name == "--record" ? SessionMode::Record : SessionMode::Replay;
        options.sessionPath = std::string(text);
    } else if (name == "--screenshot") {
        ScreenshotRequest request;
        if (!readScreenshot(text, request)) {
            error = "--screenshot wants FRAME:PATH with FRAME from 1, not " + quoted(text);
            return false;
        }
        options.screenshots.push_back(request);
    } else if (name == "--frames") {
        // A repeated --frames is no error: the later value replaces the earlier one. --stats
        // behaves the same way, whereas each --screenshot adds an entry.
        if (!readPositive(text, options.frameLimit)) {
            error = "--frames wants a whole number from 1, not " + quoted(text);
            return false;
        }
    } else if (name == "--stats") {
        if (value == nullptr || text == "text") {
            options.stats = StatsFormat::Line;
        } else if (text == "json") {
            options.stats = StatsFormat::Json;
        } else {
            error = "--stats wants text or json, not " + quoted(text);
            return false;
        }
    }
    return true;
}

// Two outputs named alike (as spelled: "a.png", "./a.png" and "d/../a.png"
// are one) would lose one of them, or the recording to a screenshot written
// over its .partial; which spellings reach one file through a link is for the
// start-up check.
std::string sameOutputTwice(const RunOptions& options) {
    struct Output {
        std::string shown; // the option as given
        std::filesystem::path path;
    };
    std::vector<Output> outputs;
    // A replay only reads its session file, so that path is not among the outputs.
    if (options.mode == SessionMode::Record) {
        outputs.push_back({"--record " + options.sessionPath, options.sessionPath});
        outputs.push_back({"--record " + options.sessionPath + " (written first as " +
                               options.sessionPath + ".partial)",
                           options.sessionPath + ".partial"});
    }
    for (const ScreenshotRequest& request : options.screenshots) {
        outputs.push_back(
            {"--screenshot " + std::to_string(request.frame) + ":" + request.path, request.path});
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            // The comparison works on the text of the paths without touching the disk, so the
            // files need not exist yet. With "--record run.vses --screenshot 3:./run.vses.partial"
            // the second and third entries both become "run.vses.partial" and are reported. The
            // first matching pair ends the search.
            if (outputs[i].path.lexically_normal() == outputs[j].path.lexically_normal()) {
                return outputs[i].shown + " and " + outputs[j].shown + " name the same file";
            }
        }
    }
    return {};
}

} // namespace

// Starts from default options, so nothing from an earlier call survives. The first problem stops
// the walk, and options then holds whatever was read before it; use it only when the result is
// true.
bool readRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error) {
    options = RunOptions{};
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!argument.starts_with('-')) {
            continue; // not an option: ignored
        }
        // Only the first "=" separates name and value: "--record=a=b" gives the value "a=b".
        // Without one, equals is npos and substr takes the whole argument as the name.
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        const OptionName* option = findOption(name);
        if (option == nullptr) {
            error = "unknown option " + quoted(argument);
            return false;
        }
        // Points into argv itself, behind the "=", and so ends at the argument's own terminator.
        // "--stats=" gives an empty string here, not nullptr.
        const char* value = equals != std::string_view::npos ? argv[i] + equals + 1 : nullptr;
        if (option->value == ValueKind::None && value != nullptr) {
            error = std::string(name) + " takes no value";
            return false;
        }
        // A value after a space never starts with "-": "--record --frames 10" is
        // a missing value, not a file named "--frames" (such a value is given
        // joined: "--record=-x.vses"). An optional value after a space is taken
        // as the joined one is: "--stats json" is "--stats=json".
        const bool nextIsValue = i + 1 < argc && !std::string_view(argv[i + 1]).starts_with('-');
        if (option->value == ValueKind::Required && value == nullptr) {
            if (!nextIsValue) {
                error = std::string(name) + " needs a value";
                return false;
            }
            // Moving i past the value keeps the loop from reading it again as an argument of its
            // own.
            value = argv[++i];
        } else if (option->value == ValueKind::Optional && value == nullptr && nextIsValue) {
            value = argv[++i];
        }
        if (!applyOption(name, value, options, error)) {
            return false;
        }
    }
    // Checked after the loop because the outputs may come in any order. The assignment also clears
    // text the caller left in error, so an empty string means success.
    error = sameOutputTwice(options);
    return error.empty();
}
