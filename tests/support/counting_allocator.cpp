/*
 * Replaces the global operator new and delete with malloc-based versions that count allocations on
 * threads where counting is armed. The operators hand over to two helpers, one for ordinary and
 * one for over-aligned blocks, and both add to a thread-local counter. AllocationCount objects arm
 * that counter and put back the earlier state in their destructor, so they must end in reverse
 * order of creation, as scoped objects do. Frees are not counted.
 */
#include "tests/support/counting_allocator.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool tArmed = false;
thread_local long tCount = 0;

// The count rises before malloc is called, so a request that ends in bad_alloc is counted too. A
// size of 0 asks for one byte, because malloc(0) may return null and would look like a failure.
void* Allocate(std::size_t size)
{
    if (tArmed)
        ++tCount;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Over-aligned blocks come from malloc too (std::aligned_alloc is missing from Windows' C library): the
// block is over-allocated, and the pointer malloc gave sits just before the aligned address.
void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (tArmed)
        ++tCount;
    // An alignment of at least a pointer's size keeps the slot just below the aligned address
    // aligned for the pointer stored there.
    const std::size_t a = static_cast<std::size_t>(alignment) < sizeof(void*) ? sizeof(void*)
                                                                              : static_cast<std::size_t>(alignment);
    void* raw = std::malloc((size ? size : 1) + a + sizeof(void*));
    if (!raw)
        throw std::bad_alloc();
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
    // Rounds up to a multiple of a. With 8-byte pointers, a = 64 and raw = 0x1010, start is
    // 0x1018, aligned is 0x1040 and raw is stored at 0x1038.
    void* aligned = reinterpret_cast<void*>((start + a - 1) / a * a);
    static_cast<void**>(aligned)[-1] = raw;
    return aligned;
}

void FreeAligned(void* p)
{
    if (p)
        std::free(static_cast<void**>(p)[-1]);
}
} // namespace

namespace test_support
{
AllocationCount::AllocationCount() : mWasArmed(tArmed), mOuterCount(tCount)
{
    tCount = 0;
    tArmed = true;
}

AllocationCount::~AllocationCount()
{
    const long inner = tCount;
    tArmed = mWasArmed;
    // An enclosing count includes what the inner one saw: 3 before plus 2 inside gives 5. If
    // nothing was armed outside, the inner allocations are dropped.
    tCount = mOuterCount + (mWasArmed ? inner : 0);
}

long AllocationCount::Count() const
{
    return tCount;
}
} // namespace test_support

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return Allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return Allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    FreeAligned(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    FreeAligned(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    FreeAligned(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    FreeAligned(p);
}
