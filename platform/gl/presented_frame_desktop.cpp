/*
 * Defines the hook as a no-op, so callers need no platform test.
 */
#include "platform/gl/presented_frame.h"

void notePresentedFrame() {}
