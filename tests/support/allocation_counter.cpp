#include "tests/support/allocation_counter.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

thread_local bool counting = false;
thread_local long allocations = 0;

void* countedAllocation(std::size_t size) {
    if (counting) {
        ++allocations;
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

// Aligned blocks are cut from a larger malloc block whose start is kept just
// before the aligned address: the same on every target (Windows' C library
// has no aligned_alloc).
void* countedAlignedAllocation(std::size_t size, std::align_val_t alignment) {
    if (counting) {
        ++allocations;
    }
    const std::size_t a = static_cast<std::size_t>(alignment);
    void* raw = std::malloc(size + a + sizeof(void*));
    if (raw == nullptr) {
        throw std::bad_alloc();
    }
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
    void** aligned = reinterpret_cast<void**>((first + a - 1) / a * a);
    aligned[-1] = raw;
    return aligned;
}

void alignedFree(void* p) noexcept {
    if (p != nullptr) {
        std::free(static_cast<void**>(p)[-1]);
    }
}

} // namespace

namespace allocation_counter {

void startCountingAllocations() {
    allocations = 0;
    counting = true;
}

long stopCountingAllocations() {
    counting = false;
    return allocations;
}

} // namespace allocation_counter

void* operator new(std::size_t size) {
    return countedAllocation(size);
}
void* operator new[](std::size_t size) {
    return countedAllocation(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return countedAlignedAllocation(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return countedAlignedAllocation(size, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    alignedFree(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    alignedFree(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    alignedFree(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    alignedFree(p);
}
// The nothrow forms too: otherwise their memory comes from the runtime's own
// operator new and goes back through the free above, which a sanitizer
// reports as a mismatch.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting) {
        ++allocations;
    }
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (counting) {
        ++allocations;
    }
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
