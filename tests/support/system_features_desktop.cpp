// Linux has every feature the tests ask for (the Windows build does not build
// the tests that ask: they are POSIX files of their own).
#include "tests/support/system_features.h"

const char* systemLacks(SystemFeature) {
    return nullptr;
}
