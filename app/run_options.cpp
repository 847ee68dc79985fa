/*
 * Holds the one set of options shared by the whole program.
 */
#include "app/run_options.h"

RunOptions runOptions;
