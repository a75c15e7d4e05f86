/*
 * Replaces the C allocation functions and the global operators new and delete, tallying requests
 * per thread before forwarding to glibc. arm() zeroes the tally and starts counting; disarm()
 * stops and returns the total but leaves the tally in place, so firstSize() can still be read
 * afterwards. The operators go through the malloc and posix_memalign defined here, so a new is
 * counted once, by the same note() as a C call. Calls to free are not counted.
 */
#include "AllocationCounter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <malloc.h>
#include <new>

// glibc's own entry points: the replacements below count and then forward to them.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);
extern "C" void __libc_free (void*);

namespace
{
// One set per thread, so what other threads allocate does not reach the armed thread's tally.
// Plain types with constant initial values need no constructor, which matters because malloc
// itself reads them.
thread_local bool armed = false;
thread_local std::size_t count = 0;
thread_local std::size_t first = 0;

// Runs before the real call, so a request that then fails is counted too. Requests of 64 and then
// 128 bytes leave count 2 and first 64.
inline void note (std::size_t size) noexcept
{
    if (armed)
    {
        if (count == 0)
            first = size;
        ++count;
    }
}
} // namespace

namespace allocation_counter
{
void arm() noexcept
{
    count = 0;
    first = 0;
    armed = true;
}
std::size_t disarm() noexcept
{
    armed = false;
    return count;
}
std::size_t firstSize() noexcept
{
    return first;
}
} // namespace allocation_counter

extern "C"
{
    void* malloc (std::size_t size)
    {
        note (size);
        return __libc_malloc (size);
    }
    void* calloc (std::size_t n, std::size_t size)
    {
        note (n * size);
        return __libc_calloc (n, size);
    }
    void* realloc (void* pointer, std::size_t size)
    {
        note (size);
        return __libc_realloc (pointer, size);
    }
    void free (void* pointer)
    {
        __libc_free (pointer);
    }
    void* memalign (std::size_t alignment, std::size_t size)
    {
        note (size);
        return __libc_memalign (alignment, size);
    }
    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        note (size);
        return __libc_memalign (alignment, size);
    }
    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        note (size);
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : ENOMEM;
    }
}

namespace
{
// Operator new must not return null, while C lets malloc (0) do so; asking for one byte keeps an
// empty request from looking like a failure.
void* allocateOrThrow (std::size_t size)
{
    if (auto* pointer = malloc (size == 0 ? 1 : size))
        return pointer;
    throw std::bad_alloc();
}
void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    void* pointer = nullptr;
    // posix_memalign wants an alignment of at least a pointer's size, so a request for 4 becomes 8
    // on a 64-bit machine.
    if (posix_memalign (&pointer, std::max ((std::size_t) alignment, sizeof (void*)), size == 0 ? 1 : size) ==
        0)
        return pointer;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size)
{
    return allocateOrThrow (size);
}
void* operator new[] (std::size_t size)
{
    return allocateOrThrow (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return malloc (size == 0 ? 1 : size);
}
void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow (size, alignment);
}
// Every form of delete ends in the same free, because all the forms of new above draw from glibc's
// one heap; the size and alignment arguments are not needed.
void operator delete (void* pointer) noexcept
{
    free (pointer);
}
void operator delete[] (void* pointer) noexcept
{
    free (pointer);
}
void operator delete (void* pointer, std::size_t) noexcept
{
    free (pointer);
}
void operator delete[] (void* pointer, std::size_t) noexcept
{
    free (pointer);
}
void operator delete (void* pointer, std::align_val_t) noexcept
{
    free (pointer);
}
void operator delete[] (void* pointer, std::align_val_t) noexcept
{
    free (pointer);
}
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept
{
    free (pointer);
}
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept
{
    free (pointer);
}
