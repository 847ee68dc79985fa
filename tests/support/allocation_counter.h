#pragma once
// Counts the allocations a piece of code makes. Linking this library replaces
// the global operator new and delete of the whole test executable; only the
// allocations made on a thread between startCountingAllocations() and
// stopCountingAllocations() are counted, so other threads (a graphics
// driver's workers, say) and the test's own set-up do not count.
namespace allocation_counter {

void startCountingAllocations();
// The number of allocations on this thread since the matching start.
long stopCountingAllocations();

} // namespace allocation_counter
