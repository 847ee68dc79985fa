#pragma once
// What a test may need from the system beyond reading and writing files and
// folders. The browser build's tests run under node, whose file system
// emulation has none of these: a case that needs one starts with
// VANTOREL_NEEDS(Feature) and is skipped there, with the reason, so a case
// added beside it carries its mark along (tests/README.md).
#include <gtest/gtest.h>

enum class SystemFeature {
    Fifos,                 // mkfifo, and a FIFO opened without waiting for a writer
    HardLinks,             // two names for one file
    FileSizeLimits,        // setrlimit(RLIMIT_FSIZE): writes that fail past a size
    CapturedStandardError, // GoogleTest's CaptureStderr (the program's fd 2 redirected)
};

// Why this system lacks `feature`, or nullptr when it has it.
const char* systemLacks(SystemFeature feature);

// Ends the running case as skipped, saying why, where the system lacks the
// feature named (VANTOREL_NEEDS(Fifos); one line per feature).
#define VANTOREL_NEEDS(feature)                                                                    \
    do {                                                                                           \
        if (const char* vantorelWhy = systemLacks(SystemFeature::feature)) {                       \
            GTEST_SKIP() << vantorelWhy;                                                           \
        }                                                                                          \
    } while (false)
