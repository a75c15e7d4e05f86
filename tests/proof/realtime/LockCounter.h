#pragma once

#include <cstddef>

/** Counts mutex locks taken by the calling thread while it is armed. The program that links
    LockCounter.cpp replaces pthread_mutex_lock and pthread_mutex_trylock, which the framework's
    critical sections and the standard library's mutexes both use. */
namespace lock_counter
{
void arm() noexcept;
/** Stops counting on this thread; returns how many locks it took since arm(). */
std::size_t disarm() noexcept;
} // namespace lock_counter
