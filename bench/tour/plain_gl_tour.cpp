// The benchmark tour against a plain-OpenGL loop.
//   vantorel_plain_gl_tour capture TOUR LIST
//       replays the session TOUR in the program itself, with the draw capture
//       on, and writes every frame's draws to the draw list LIST;
//   vantorel_plain_gl_tour play LIST [--stats=json] [--screenshot FRAME:PATH]...
//       plays LIST in the plain-OpenGL loop and prints the same frame
//       statistics line as the program's --stats (frames, mean frame rate,
//       percentiles, longest frame, on the wall clock).
// compare_with_plain_gl.sh runs both and the program side by side.
#include "app/frame_statistics.h"
#include "app/processor_binding.h"
#include "app/run_options.h"
#include "app/win_main.h"
#include "platform/draw_capture.h"
#include "platform/plain_gl.h"
#include "platform/system.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fputs(
        "usage: vantorel_plain_gl_tour capture TOUR LIST\n"
        "       vantorel_plain_gl_tour play LIST [--stats=json] [--screenshot FRAME:PATH]...\n",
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

struct PlayOptions {
    StatsFormat stats = StatsFormat::Line;
    std::vector<ScreenshotRequest> screenshots;
};

bool readPlayOptions(int argc, char** argv, PlayOptions& options) {
    for (int i = 3; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--stats=json") {
            options.stats = StatsFormat::Json;
        } else if (argument == "--screenshot" && i + 1 < argc) {
            const std::string request = argv[++i];
            const auto colon = request.find(':');
            const int frame = std::atoi(request.substr(0, colon).c_str());
            if (colon == std::string::npos || frame < 1) {
                return false;
            }
            options.screenshots.push_back({frame, request.substr(colon + 1)});
        } else {
            return false;
        }
    }
    return true;
}

int play(const char* listPath, const PlayOptions& options) {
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
    std::printf("%s\n", frameStatisticsText(options.stats).c_str());
    return saved ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "capture" && argc == 4) {
        return capture(argv[2], argv[3]);
    }
    PlayOptions options;
    if (mode == "play" && argc >= 3 && readPlayOptions(argc, argv, options)) {
        return play(argv[2], options);
    }
    return usage();
}
