#pragma once
// Every global of app/ back at its start value, for tests that run the shell
// again in one process. Nothing is released: the objects it held belong to the
// platform fakes, which the tests reset themselves.

void resetAppGlobals();
