#pragma once
// The texts the font draws, offered to the page's tests in the browser
// (drawn_text_web.cpp: kept in Module.drawnTexts when the page was opened for
// its tests); on the desktop nothing is kept (drawn_text_desktop.cpp), the
// tests there read the screen.
#include <cstddef>

void noteDrawnText(const char* text, std::size_t length);
