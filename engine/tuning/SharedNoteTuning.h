#pragma once

#include "NoteTuning.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace morvel
{
/** The audio thread's own copy of the current tuning. */
struct NoteTuningCopy
{
    bool active = false; ///< false: 12-TET by the engine's own formula
    NoteFrequencyTable hz{};
    uint32_t seenSequence = 0;
    NoteFrequencyTable scratch{};
};

/** A tuning handed from the message thread to the audio thread without a lock on the audio side: a
    sequence counter that is odd while a table is written, the reader copying only a table it saw
    whole (otherwise it keeps its copy and looks again next block). */
class SharedNoteTuning
{
public:
    /** Any thread but the audio thread. */
    void publish (const NoteFrequencyTable& table) noexcept { write (true, table); }
    /** Back to 12-TET. Any thread but the audio thread. */
    void clear() noexcept { write (false, {}); }

    /** Audio thread: takes a newly published tuning into copy. No lock, no allocation. */
    void refresh (NoteTuningCopy& copy) const noexcept
    {
        const uint32_t before = sequence.load (std::memory_order_acquire);
        if (before == copy.seenSequence || (before & 1u) != 0)
            return;
        const bool isActive = active.load (std::memory_order_relaxed);
        for (size_t i = 0; i < copy.scratch.size(); ++i)
            copy.scratch[i] = hz[i].load (std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_acquire);
        if (sequence.load (std::memory_order_relaxed) != before)
            return;
        copy.active = isActive;
        copy.hz = copy.scratch;
        copy.seenSequence = before;
    }

private:
    void write (bool isActive, const NoteFrequencyTable& table) noexcept
    {
        const std::lock_guard<std::mutex> writers (writerLock); // writers only, never the audio thread
        sequence.fetch_add (1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);
        active.store (isActive, std::memory_order_relaxed);
        for (size_t i = 0; i < table.size(); ++i)
            hz[i].store (table[i], std::memory_order_relaxed);
        sequence.fetch_add (1, std::memory_order_release);
    }

    std::mutex writerLock;
    std::atomic<uint32_t> sequence{0};
    std::atomic<bool> active{false};
    std::array<std::atomic<float>, 128> hz{};
};
} // namespace morvel
