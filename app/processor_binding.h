#pragma once
// Binds the main thread to the lowest-numbered processor the process may use,
// so that the frame timer reads one processor's counter.

void bindToFirstProcessor();
