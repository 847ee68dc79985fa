// The end of the process on the desktop: main returns the code itself.
#include "platform/system.h"

int EndProcess(int exitCode) {
    return exitCode;
}
