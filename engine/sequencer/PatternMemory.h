#pragma once

#include "AcidPattern.h"
#include "PatternChain.h"
#include "PatternSlotName.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace morvel
{
/** Everything the pattern memory holds, as plain values (what a state stores). */
struct PatternMemoryContent
{
    static constexpr uint8_t fullLength = 16;
    static constexpr uint8_t alwaysPlays = 100; ///< a step's chance in percent

    std::array<PatternBytes, numPatternSlots> steps{};
    std::array<uint8_t, numPatternSlots> lengths;
    std::array<std::array<uint8_t, 16>, numPatternSlots> chances;
    PatternChain chain;
    bool chainOn = false;
    int playing = 0;

    PatternMemoryContent() noexcept
    {
        lengths.fill (fullLength);
        for (auto& slot : chances)
            slot.fill (alwaysPlays);
    }
    /** Nothing of the memory in use besides the playing slot's steps: the state then carries no element. */
    bool isDefault() const noexcept;
    bool operator== (const PatternMemoryContent& other) const noexcept;
};

/** Sixty-four patterns (A1 to D16) for one instance, each with a length of 1 to 16 steps and a chance per
    step, the chain that plays them in turn, and the handover of selections to the audio thread.

    The slot that plays is edited in the processor's live pattern (the 32 bytes every editor, program and
    state already write); the other slots live here. When the audio thread moves to another slot it reads
    that slot's own bytes until the message thread settles: the live pattern's bytes go back to their slot
    and the new slot's come in, then the audio thread reads the live pattern again. Every byte is atomic,
    as in the live pattern; the audio thread never locks, and the message side's lock only orders its own
    callers. */
class PatternMemory
{
public:
    explicit PatternMemory (AcidPattern& livePattern) noexcept;

    // Message thread (or any control thread).
    PatternBytes slotSteps (int slot) const;
    void storeSlotSteps (int slot, const PatternBytes& bytes);
    int length (int slot) const noexcept;
    /** Limited to 1..16. */
    void setLength (int slot, int steps) noexcept;
    /** Length 16 and every step's chance 100 %: the slot plays its steps as a program stores them. */
    void resetTiming (int slot) noexcept;
    int stepChance (int slot, int step) const noexcept;
    /** Percent, limited to 0..100; 100 (the default) always plays. */
    void setStepChance (int slot, int step, int percent) noexcept;
    PatternChain chain() const;
    bool chainOn() const noexcept { return chainIsOn.load(); }
    /** A new or restarted chain plays from its first entry at the playing pattern's end. */
    void setChain (const PatternChain& newChain);
    void setChainOn (bool on);

    /** Queues slot to start at the end of the playing pattern, or at the next step when atOnce (the audio
        thread takes it at its next block; without a running arpeggiator it plays at once). */
    void requestSlot (int slot, bool atOnce) noexcept;
    /** Plays slot from now on, not in time: for restores and tools between renders. */
    void jumpTo (int slot);
    /** Brings the slot the audio thread plays into the live pattern (see the class comment). */
    void settle();

    PatternMemoryContent content();
    /** Replaces everything; the playing slot's steps go into the live pattern. */
    void replaceContent (const PatternMemoryContent& newContent);

    int playingSlot() const noexcept { return playing.load(); }
    /** The slot waiting for the playing one's end; -1: none. */
    int queuedSlot() const noexcept { return queued.load(); }
    /** Index of the chain entry that plays; -1 while the chain is off. */
    int chainPosition() const noexcept { return chainIndex.load(); }

    // Audio thread.
    /** The bytes of a slot as they play now. */
    const AcidPattern& stepsOf (int slot) const noexcept;
    /** The waiting message-thread request (slot | atOnceBit) and clears it; -1: none. */
    int takeRequest() noexcept { return request.exchange (-1); }
    static constexpr int atOnceBit = 0x100;

    struct Selection
    {
        int32_t sampleOffset = 0;
        int32_t slot = 0;
    };
    static constexpr int maxSelectionsPerBlock = 128;
    /** A selection at a sample of the coming block (from MIDI); false when the block has too many. */
    bool addSelection (int32_t sampleOffset, int slot) noexcept;
    int numSelections() const noexcept { return selectionCount; }
    const Selection& selection (int index) const noexcept { return selections[(size_t) index]; }
    void clearSelections() noexcept { selectionCount = 0; }
    /** The bank MIDI selection notes address; -1: the playing slot's. Audio thread only. */
    int selectionBank = -1;

    uint32_t chainGeneration() const noexcept { return chainChanges.load(); }
    int chainEntryCount() const noexcept { return chainCount.load(); }
    int chainEntry (int index) const noexcept { return chainSlots[(size_t) index].load(); }

    // Written by the audio thread, read by the message thread for display and handover.
    std::atomic<int> playing{0};
    std::atomic<int> queued{-1};
    std::atomic<int> chainIndex{-1};

private:
    struct Slot
    {
        AcidPattern steps;
        std::atomic<uint8_t> length{PatternMemoryContent::fullLength};
        std::array<std::atomic<uint8_t>, 16> chance;
    };

    void settleLocked();

    AcidPattern& live;
    std::array<Slot, numPatternSlots> slots;
    std::atomic<int> editSlot{0}; ///< the slot whose bytes the live pattern holds; message thread writes
    std::atomic<int> request{-1};
    std::array<std::atomic<uint8_t>, PatternChain::maxEntries> chainSlots{};
    std::atomic<int> chainCount{0};
    std::atomic<bool> chainIsOn{false};
    std::atomic<uint32_t> chainChanges{0};
    mutable std::mutex messageSide; ///< never taken by the audio thread

    std::array<Selection, maxSelectionsPerBlock> selections{};
    int selectionCount = 0;
};
} // namespace morvel
