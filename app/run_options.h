#pragma once
// What the command line asks of one run besides the program itself: record or
// replay a session, save screenshots at given frames, stop after a number of
// frames, print frame statistics at exit (read by readRunOptions,
// app/command_line.h).
#include "platform/session.h"

#include <string>
#include <vector>

struct ScreenshotRequest {
    int frame = 0; // 1 is the first frame
    std::string path;
};

enum class StatsFormat { None, Line, Json };

struct RunOptions {
    SessionMode mode = SessionMode::Live;
    std::string sessionPath;
    std::vector<ScreenshotRequest> screenshots;
    int frameLimit = 0; // 0: no limit
    StatsFormat stats = StatsFormat::None;
};

// The options of this run; the defaults (a plain live run) unless main set them.
extern RunOptions runOptions;
