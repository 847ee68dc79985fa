/*
 * Answers process, clock and affinity calls from one shared SystemState that a test can set
 * beforehand and put back with resetSystem. The counter moves only when it is read, so timing is
 * repeatable. The affinity calls accept only the handles that GetCurrentProcess and
 * GetCurrentThread return here.
 */
#include "platform/fake/fake_system.h"

#include "platform/fake/call_log.h"

#include <cstdio>
#include <string>

namespace {

HANDLE const fakeProcess = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
HANDLE const fakeThread = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));
int moduleAnchor = 0;

std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

namespace fake {

SystemState& systemState() {
    static SystemState state;
    return state;
}

void resetSystem() {
    systemState() = SystemState{};
}

} // namespace fake

HINSTANCE GetModuleHandleA(const char* moduleName) {
    fake::record(std::string("GetModuleHandleA(") + (moduleName ? moduleName : "null") + ")");
    // Only a null name, which asks for the program itself, gets a handle.
    return moduleName ? nullptr : &moduleAnchor;
}

DWORD GetVersion() {
    fake::record("GetVersion()");
    return fake::systemState().version;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
    fake::SystemState& state = fake::systemState();
    if (!state.counterWorks || counter == nullptr) {
        return FALSE;
    }
    // Hands out the present value, then advances: from 0 with step 5, successive reads give 0, 5
    // and 10.
    counter->QuadPart = state.counterTicks;
    state.counterTicks += state.counterStep;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    fake::SystemState& state = fake::systemState();
    if (!state.counterWorks || frequency == nullptr) {
        return FALSE;
    }
    frequency->QuadPart = state.counterFrequency;
    return TRUE;
}

HANDLE GetCurrentProcess() {
    return fakeProcess;
}

HANDLE GetCurrentThread() {
    return fakeThread;
}

BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask) {
    fake::record("GetProcessAffinityMask()");
    fake::SystemState& state = fake::systemState();
    // On failure neither mask is written. On success both receive the same process mask.
    if (!state.affinityQueryWorks || process != fakeProcess || processMask == nullptr ||
        systemMask == nullptr) {
        return FALSE;
    }
    *processMask = state.processAffinityMask;
    *systemMask = state.processAffinityMask;
    return TRUE;
}

DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask) {
    fake::record("SetThreadAffinityMask(" + hex(mask) + ")");
    fake::SystemState& state = fake::systemState();
    if (thread != fakeThread || mask == 0) {
        return 0;
    }
    // Until a mask has been set, the thread counts as running on the process mask, so the first
    // call returns 0x6 with the default state.
    DWORD_PTR previous =
        state.threadAffinityMask ? state.threadAffinityMask : state.processAffinityMask;
    // The mask is stored without comparing it with the process mask.
    state.threadAffinityMask = mask;
    return previous;
}
