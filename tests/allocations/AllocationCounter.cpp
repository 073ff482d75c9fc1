/*
 * Counts heap allocations per thread by defining malloc, calloc, realloc and the aligned
 * allocators itself. Each one bumps a thread-local count while counting is on, then forwards to
 * the next definition in link order, which dlsym with RTLD_NEXT finds on first use and caches.
 * Every operator new is routed through these functions and every operator delete through free, so
 * each C++ allocation is counted once. An AllocationCounter zeroes the count and turns counting on
 * for its thread, and its destructor turns counting off.
 */
#include "AllocationCounter.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Only the thread under test counts: Qt's own threads allocate at any time.
thread_local bool countingHere = false;
// A second counter on the same thread zeroes this shared count, and destroying either counter
// stops counting for both.
thread_local long allocationsHere = 0;

void noteAllocation()
{
    // Each call counts as one allocation, whatever its size.
    if (countingHere)
        ++allocationsHere;
}

// The next definition of `name` after this program's, found on first use. A
// call made while the lookup itself allocates is served from a small static
// area that is never handed back.
template <typename Function> Function nextDefinition(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using MallocFunction = void *(*)(size_t);
using CallocFunction = void *(*)(size_t, size_t);
using ReallocFunction = void *(*)(void *, size_t);
using MemalignFunction = void *(*)(size_t, size_t);
using PosixMemalignFunction = int (*)(void **, size_t, size_t);

// Blocks handed out while a lookup runs; they are never counted.
alignas(std::max_align_t) char lookupArea[4096];
size_t lookupAreaUsed = 0;
bool lookingUp = false;

void *fromLookupArea(size_t size)
{
    // Rounded up to a multiple of max_align_t's alignment so that each block starts aligned: with
    // an alignment of 16, a 1-byte request uses 16 bytes and a 17-byte request uses 32.
    const size_t rounded =
        (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    // When the 4096 bytes run out, the allocation fails with nullptr.
    if (lookupAreaUsed + rounded > sizeof lookupArea)
        return nullptr;
    void *block = lookupArea + lookupAreaUsed;
    lookupAreaUsed += rounded;
    return block;
}

template <typename Function> Function resolved(Function &slot, const char *name)
{
    if (!slot) {
        // While this flag is set, malloc and calloc answer from the lookup area, so an allocation
        // made inside dlsym does not call back into a slot that is still unresolved.
        lookingUp = true;
        slot = nextDefinition<Function>(name);
        lookingUp = false;
    }
    return slot;
}

MallocFunction realMalloc = nullptr;
CallocFunction realCalloc = nullptr;
ReallocFunction realRealloc = nullptr;
MemalignFunction realMemalign = nullptr;
MemalignFunction realAlignedAlloc = nullptr;
PosixMemalignFunction realPosixMemalign = nullptr;

} // namespace

AllocationCounter::AllocationCounter()
{
    allocationsHere = 0;
    countingHere = true;
}

AllocationCounter::~AllocationCounter()
{
    countingHere = false;
}

long AllocationCounter::count() const
{
    return allocationsHere;
}

extern "C" {

void *malloc(size_t size)
{
    // Checked before counting, so allocations made by the lookup neither recurse nor count.
    if (lookingUp)
        return fromLookupArea(size);
    noteAllocation();
    return resolved(realMalloc, "malloc")(size);
}

void *calloc(size_t count, size_t size)
{
    if (lookingUp) // the lookup area is static, so already zero
        return fromLookupArea(count * size);
    noteAllocation();
    return resolved(realCalloc, "calloc")(count, size);
}

void *realloc(void *block, size_t size)
{
    // Counted on every call, including one that passes a null block.
    noteAllocation();
    return resolved(realRealloc, "realloc")(block, size);
}

void *memalign(size_t alignment, size_t size)
{
    noteAllocation();
    return resolved(realMemalign, "memalign")(alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size)
{
    noteAllocation();
    return resolved(realAlignedAlloc, "aligned_alloc")(alignment, size);
}

int posix_memalign(void **block, size_t alignment, size_t size)
{
    noteAllocation();
    return resolved(realPosixMemalign, "posix_memalign")(block, alignment, size);
}

} // extern "C"

// A sanitizer runtime brings an operator new of its own that bypasses malloc;
// these route every form through the counted functions above, and release
// with free, so that allocation and release always match.
namespace {

void *allocateOrThrow(size_t size)
{
    // A zero-byte request asks for 1 byte, so operator new gets a distinct non-null block instead
    // of throwing where malloc(0) may return null.
    if (void *block = malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void *allocateAlignedOrThrow(size_t size, std::align_val_t alignment)
{
    const size_t align = size_t(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment: 10 bytes at alignment 32
    // become 32, and so do 0 bytes.
    const size_t rounded = (std::max<size_t>(size, 1) + align - 1) / align * align;
    if (void *block = aligned_alloc(align, rounded))
        return block;
    throw std::bad_alloc();
}

} // namespace

void *operator new(size_t size)
{
    return allocateOrThrow(size);
}
void *operator new[](size_t size)
{
    return allocateOrThrow(size);
}
void *operator new(size_t size, const std::nothrow_t &) noexcept
{
    // Failure gives null here instead of throwing, as the nothrow forms require.
    return malloc(size ? size : 1);
}
void *operator new[](size_t size, const std::nothrow_t &) noexcept
{
    return malloc(size ? size : 1);
}
void *operator new(size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow(size, alignment);
}
void *operator new[](size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow(size, alignment);
}
void *operator new(size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    try {
        // Reuses the throwing path and turns its exception into the null result a nothrow form
        // returns.
        return allocateAlignedOrThrow(size, alignment);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}
void *operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t &tag) noexcept
{
    return operator new(size, alignment, tag);
}

void operator delete(void *block) noexcept
{
    // Every form of new above took its block from malloc or aligned_alloc, so plain free releases
    // each form, and the size and alignment arguments go unused.
    free(block);
}
void operator delete[](void *block) noexcept
{
    free(block);
}
void operator delete(void *block, size_t) noexcept
{
    free(block);
}
void operator delete[](void *block, size_t) noexcept
{
    free(block);
}
void operator delete(void *block, const std::nothrow_t &) noexcept
{
    free(block);
}
void operator delete[](void *block, const std::nothrow_t &) noexcept
{
    free(block);
}
void operator delete(void *block, std::align_val_t) noexcept
{
    free(block);
}
void operator delete[](void *block, std::align_val_t) noexcept
{
    free(block);
}
void operator delete(void *block, size_t, std::align_val_t) noexcept
{
    free(block);
}
void operator delete[](void *block, size_t, std::align_val_t) noexcept
{
    free(block);
}
void operator delete(void *block, std::align_val_t, const std::nothrow_t &) noexcept
{
    free(block);
}
void operator delete[](void *block, std::align_val_t, const std::nothrow_t &) noexcept
{
    free(block);
}
