/*
 * Writes start values straight into the shared held-key array and the single Mouse, constructing
 * that mouse on first use.
 */
#include "input/input_reset.h"

#include "input/mouse.h"
#include "input/movement_keys.h"

#include <algorithm>
#include <iterator>

void resetInputGlobals() {
    std::fill(std::begin(movementKeyHeld), std::end(movementKeyHeld), false);
    Mouse& mouse = Mouse::instance();
    mouse.weightModifier = Mouse::defaultWeightModifier;
    mouse.smoothingEnabled = Mouse::defaultSmoothingEnabled;
}
