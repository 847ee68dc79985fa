#pragma once
// The program's camera back at its construction state, for tests.

void resetCameraGlobals();
