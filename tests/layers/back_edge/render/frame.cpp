// A render file that reads the shell's window: the back edge the check refuses.
#include "app/main_window.h"
#include "render/frame.h"
