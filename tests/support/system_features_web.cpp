// Under node (NODERAWFS) files and folders are the real ones, but the C
// library's other calls are emulated in JavaScript.
#include "tests/support/system_features.h"

const char* systemLacks(SystemFeature feature) {
    switch (feature) {
    case SystemFeature::Fifos:
        return "node's file system emulation can neither make nor open a FIFO";
    case SystemFeature::HardLinks:
        return "node's file system emulation makes no hard links";
    case SystemFeature::FileSizeLimits:
        return "the browser's C library has no file size limit (setrlimit)";
    case SystemFeature::CapturedStandardError:
        return "standard error goes through JavaScript, where GoogleTest cannot capture it";
    }
    return "unknown feature";
}
