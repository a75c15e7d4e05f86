#pragma once

#include <cstddef>

/** Counts heap allocations made by the calling thread while it is armed. The program that links
    AllocationCounter.cpp replaces malloc, calloc, realloc, the aligned allocators and every global
    operator new, so allocations inside the framework and the standard library count as well. */
namespace allocation_counter
{
void arm() noexcept;
/** Stops counting on this thread; returns how many allocations it made since arm(). */
std::size_t disarm() noexcept;
/** Size of the first allocation counted since arm(), 0 when none. */
std::size_t firstSize() noexcept;

struct ScopedArm
{
    ScopedArm() noexcept { arm(); }
    ~ScopedArm() { disarm(); }
};
} // namespace allocation_counter
