#pragma once
// The settings and the held movement keys of input/ back at their start
// values, for tests. The keyboard and the mouse keep their devices and
// snapshots: the tests script those through the platform fakes.

void resetInputGlobals();
