// The shell may include render/: this include alone passes.
#include "render/frame.h"
