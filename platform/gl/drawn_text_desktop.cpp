/*
 * Desktop half of noteDrawnText: it ignores the text and returns.
 */
#include "platform/gl/drawn_text.h"

void noteDrawnText(const char*, std::size_t) {}
