#pragma once
// Every global of render/ back at its start value, for tests that start the
// program again in one process. Nothing is released: the objects it held
// belong to the platform fakes, which the tests reset themselves.

void resetRenderGlobals();
