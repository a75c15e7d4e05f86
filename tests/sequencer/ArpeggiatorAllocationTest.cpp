/*
 * Checks that Arpeggiator::process does not allocate memory, by replacing the program's global
 * operator new and delete with malloc and free versions that can count. The test turns counting on
 * just around each process call, so the rig's own queueing stays out of the result. Each case runs
 * 400 blocks through key presses, releases and switching the arpeggiator off.
 */
#include "ArpTestRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

using namespace morvel;

namespace
{
// The operators serve the whole program, other threads included, hence the atomics.
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
} // namespace

// Counts every allocation of the program while a test has counting switched on.
void* operator new (std::size_t size)
{
    if (counting.load())
        allocations.fetch_add (1);
    // malloc (0) may return null, which would look like exhausted memory, while operator new must
    // return a distinct pointer for size 0; so at least one byte is requested.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size)
{
    // Forwarding to the single-object form counts an array allocation once.
    return operator new (size);
}
// The nothrow forms too (the standard library's sort buffers use them), so that every pair of new and
// delete is ours even where a sanitizer supplies its own nothrow forms.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return operator new (size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}
void operator delete (void* p, const std::nothrow_t&) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, const std::nothrow_t&) noexcept
{
    std::free (p);
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}

struct AllocationCase
{
    const char* name;
    ArpMode mode;
    int octaves;
    int keys;
    bool latch;
};

TEST (ArpeggiatorAllocation, ProcessAllocatesNothingEvenWithEveryKeyDown)
{
    const AllocationCase cases[] = {
        {"UpDown over four octaves, all 128 keys", ArpMode::UpDown, 4, 128, false},
        {"DownUp latched", ArpMode::DownUp, 4, 128, true},
        {"Chord of 100 keys", ArpMode::Chord, 1, 100, false},
        {"Random", ArpMode::Random, 3, 40, false},
        {"Played", ArpMode::Played, 4, 128, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ArpRig rig;
        rig.params.arp_mode = (int32_t) c.mode;
        rig.params.arp_oct = c.octaves;
        rig.params.arp_latch = c.latch;
        rig.params.arp_pattern = true;
        rig.params.arp_rate = 5;
        PatternBytes bytes;
        const uint8_t flags[16] = {1, 5, 1, 3, 0, 7, 5, 1, 4, 1, 3, 5, 0, 1, 7, 1};
        std::copy (std::begin (flags), std::end (flags), bytes.stepFlags.begin());
        rig.pattern.store (bytes);
        // Room for 128 presses or releases in one block.
        rig.input.reserve (256);

        allocations = 0;
        for (int block = 0; block < 400; ++block)
        {
            // Offsets wrap at 64, so with 128 keys note 64 arrives at offset 0 again, after note
            // 63 at offset 63.
            if (block == 3)
                for (int note = 0; note < c.keys; ++note)
                    rig.key (note, note % 64);
            if (block == 300)
                for (int note = 0; note < c.keys; ++note)
                    rig.release (note, 10);
            if (block == 350)
                rig.params.arp_on = false;
            // clear() keeps the 1024 events of capacity the rig reserved, so process can append
            // without growing the vector up to that number.
            rig.output.clear();
            counting = true;
            // process is called directly because ArpRig::block also runs std::stable_sort, which
            // may allocate a buffer and would be counted.
            rig.arp.process (rig.params, rig.transport, 256, rig.input, rig.output, rig.pattern);
            counting = false;
            rig.input.clear();
        }
        EXPECT_EQ (allocations.load(), 0);
    }
}
