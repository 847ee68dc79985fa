#include "app/run_options.h"

#include <charconv>
#include <string_view>

RunOptions runOptions;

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
