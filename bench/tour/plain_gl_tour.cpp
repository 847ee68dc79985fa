// The benchmark tour against a plain-OpenGL loop.
//   vantorel_plain_gl_tour capture TOUR LIST
//       replays the session TOUR in the program itself, with the draw capture
//       on, and writes every frame's draws to the draw list LIST;
//   vantorel_plain_gl_tour play LIST [--stats | --stats=json] [--screenshot FRAME:PATH]...
//       plays LIST in the plain-OpenGL loop and prints the same frame
//       statistics line as the program's --stats (frames, mean frame rate,
//       percentiles, longest frame, on the wall clock).
// compare_with_plain_gl.sh runs both and the program side by side.
#include "app/command_line.h"
#include "app/frame_statistics.h"
#include "app/processor_binding.h"
#include "app/run_options.h"
#include "app/win_main.h"
#include "platform/draw_capture.h"
#include "platform/plain_gl.h"
#include "platform/system.h"

#include <cstdio>
#include <string>

namespace {

int usage() {
    std::fputs("usage: vantorel_plain_gl_tour capture TOUR LIST\n"
               "       vantorel_plain_gl_tour play LIST [--stats | --stats=json] [--screenshot "
               "FRAME:PATH]...\n",
               stderr);
    return 2;
}

int capture(const char* tour, const char* listPath) {
    runOptions.mode = SessionMode::Replay;
    runOptions.sessionPath = tour;
    StartDrawCapture();
    char commandLine[] = "";
    const int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
    if (exitCode != 0) {
        std::fprintf(stderr, "vantorel_plain_gl_tour: the replay of %s ended with %d\n", tour,
                     exitCode);
        return 1;
    }
    std::string error;
    if (!SaveDrawCapture(listPath, &error)) {
        std::fprintf(stderr, "vantorel_plain_gl_tour: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Plays the list; options are the program's own (--screenshot, --stats=json).
int play(const char* listPath, const RunOptions& options) {
    std::string error;
    PlainGlLoop* loop = OpenPlainGlLoop(listPath, &error);
    if (loop == nullptr) {
        std::fprintf(stderr, "vantorel_plain_gl_tour: %s\n", error.c_str());
        return 1;
    }
    // As the program: the drawing thread on one processor, the driver's
    // threads (started with the context) wherever they may run.
    bindToFirstProcessor();
    bool saved = true;
    startFrameStatistics();
    for (int frame = 0; frame < PlainGlFrameCount(*loop); ++frame) {
        DrawPlainGlFrame(*loop, frame);
        for (const ScreenshotRequest& request : options.screenshots) {
            if (request.frame == frame + 1 &&
                !SavePlainGlFrame(*loop, request.path.c_str(), &error)) {
                std::fprintf(stderr, "vantorel_plain_gl_tour: %s\n", error.c_str());
                saved = false;
            }
        }
        countFrameTime();
    }
    ClosePlainGlLoop(loop);
    const StatsFormat format =
        options.stats == StatsFormat::Json ? StatsFormat::Json : StatsFormat::Line;
    std::printf("%s\n", frameStatisticsText(format).c_str());
    return saved ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "capture" && argc == 4) {
        return capture(argv[2], argv[3]);
    }
    if (mode != "play" || argc < 3) {
        return usage();
    }
    // What follows the list reads as the program's command line does (the
    // list standing where the program's name would).
    RunOptions options;
    std::string error;
    if (!readRunOptions(argc - 2, argv + 2, options, error) || options.mode != SessionMode::Live ||
        options.frameLimit != 0) {
        std::fprintf(stderr, "vantorel_plain_gl_tour: %s\n",
                     error.empty() ? "play takes --screenshot, --stats and --stats=json only"
                                   : error.c_str());
        return usage();
    }
    return play(argv[2], options);
}
