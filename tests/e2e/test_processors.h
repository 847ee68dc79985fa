#pragma once
// The processors an end-to-end test's programs run on. Under CTest with a
// resource spec (tools/processor_resources.cmake), each test is given a few
// processors of its own (CTEST_RESOURCE_GROUP_<n>_CPUS); everything the harness
// starts is bound to them, so the programs of tests running side by side never
// share a processor (each binds its main thread to the lowest one it may use).
// Without an allocation, the programs of all such tests on the machine take
// turns, one test process at a time, as they would all bind to one processor.
#include <sched.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The processor ids named by CTest's resource variables, read through
// variable (a getenv), in ascending order without repeats; empty when the
// test was given none. nullopt when the variables are there but malformed.
std::optional<std::vector<int>>
processorsFromResourceVariables(const std::function<const char*(const std::string&)>& variable);

// The processors this test was given, kept to those of its own affinity mask;
// empty when it was given none (or none of them is in the mask). Read once.
const std::vector<int>& allocatedProcessors();

// The set children are bound to before exec, or nullptr to leave their mask
// as it is (no allocation). Computed before a fork: the child must not parse.
const cpu_set_t* childProcessorSet();

// Binds the calling thread, and the threads it starts from now on, to the
// allocation (for tests that draw in their own process); nothing without one.
void bindToAllocatedProcessors();

// Without an allocation, waits until no other test process on the machine
// holds the turn, then holds it until this process ends. Returns at once with
// an allocation, or when this process already holds the turn.
void takeTurnWithoutAllocation();

} // namespace e2e
