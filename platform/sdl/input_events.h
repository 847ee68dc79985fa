#pragma once
// The window layer's event pump hands every SDL event it takes from the queue to
// the input layer first, so the input devices see wheel motion and focus changes
// even though the program reads them only once per frame.
#include <SDL.h>

void inputObserveEvent(const SDL_Event& event);
