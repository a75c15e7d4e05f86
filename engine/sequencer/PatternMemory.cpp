/*
 * Holds the pattern slots and passes their steps between the message thread and the audio thread.
 * Two numbers tell where a slot's current bytes are: editSlot is the slot kept in the live
 * pattern, playing the slot the audio thread has moved to. They differ from such a move until the
 * next settle, which exchanges the bytes. Message-side calls that move steps or chain entries hold
 * messageSide, while lengths, chances and requests are single atomics and go without it.
 */
#include "PatternMemory.h"

#include <algorithm>

namespace morvel
{
namespace
{
bool validSlot (int slot) noexcept
{
    return slot >= 0 && slot < numPatternSlots;
}
} // namespace

bool PatternMemoryContent::isDefault() const noexcept
{
    // The playing slot's steps are left out because the live pattern carries them. Since playing
    // must also be 0, this excuses slot 0 alone.
    const PatternMemoryContent fresh;
    for (int i = 0; i < numPatternSlots; ++i)
        if ((i != playing && steps[(size_t) i] != PatternBytes{}) || lengths[(size_t) i] != fullLength ||
            chances[(size_t) i] != fresh.chances[(size_t) i])
            return false;
    return chain.count == 0 && !chainOn && playing == 0;
}

bool PatternMemoryContent::operator== (const PatternMemoryContent& other) const noexcept
{
    return steps == other.steps && lengths == other.lengths && chances == other.chances &&
           chain == other.chain && chainOn == other.chainOn && playing == other.playing;
}

PatternMemory::PatternMemory (AcidPattern& livePattern) noexcept : live (livePattern)
{
    // The chance atomics have no initialiser of their own, unlike the length, so they get their
    // default here.
    for (auto& slot : slots)
        for (auto& c : slot.chance)
            c.store (PatternMemoryContent::alwaysPlays);
}

PatternBytes PatternMemory::slotSteps (int slot) const
{
    if (!validSlot (slot))
        return {};
    std::lock_guard<std::mutex> lock (messageSide);
    // While a slot is in the live pattern, edits go there and the slot's own bytes may be out of
    // date.
    return slot == editSlot.load() ? live.load() : slots[(size_t) slot].steps.load();
}

void PatternMemory::storeSlotSteps (int slot, const PatternBytes& bytes)
{
    if (!validSlot (slot))
        return;
    std::lock_guard<std::mutex> lock (messageSide);
    // The slot's own bytes too, so the audio thread reads the new ones while it plays the slot unsettled.
    slots[(size_t) slot].steps.store (bytes);
    if (slot == editSlot.load())
        live.store (bytes);
}

int PatternMemory::length (int slot) const noexcept
{
    return validSlot (slot) ? slots[(size_t) slot].length.load() : PatternMemoryContent::fullLength;
}

void PatternMemory::setLength (int slot, int steps) noexcept
{
    if (validSlot (slot))
        slots[(size_t) slot].length.store ((uint8_t) std::clamp (steps, 1, 16));
}

void PatternMemory::resetTiming (int slot) noexcept
{
    setLength (slot, PatternMemoryContent::fullLength);
    for (int step = 0; step < 16; ++step)
        setStepChance (slot, step, PatternMemoryContent::alwaysPlays);
}

int PatternMemory::stepChance (int slot, int step) const noexcept
{
    if (!validSlot (slot) || step < 0 || step >= 16)
        return PatternMemoryContent::alwaysPlays;
    return slots[(size_t) slot].chance[(size_t) step].load();
}

void PatternMemory::setStepChance (int slot, int step, int percent) noexcept
{
    if (validSlot (slot) && step >= 0 && step < 16)
        slots[(size_t) slot].chance[(size_t) step].store ((uint8_t) std::clamp (percent, 0, 100));
}

PatternChain PatternMemory::chain() const
{
    std::lock_guard<std::mutex> lock (messageSide);
    PatternChain copy;
    // The lock keeps setChain from changing the entries between reading the count and copying
    // them.
    copy.count = chainCount.load();
    for (int i = 0; i < copy.count; ++i)
        copy.slots[(size_t) i] = chainSlots[(size_t) i].load();
    return copy;
}

void PatternMemory::setChain (const PatternChain& newChain)
{
    std::lock_guard<std::mutex> lock (messageSide);
    const int count = std::clamp (newChain.count, 0, PatternChain::maxEntries);
    // Shrinking first and growing last keeps every entry the audio thread may read a valid slot.
    chainCount.store (std::min (count, chainCount.load()));
    for (int i = 0; i < count; ++i)
        chainSlots[(size_t) i].store (
            (uint8_t) std::clamp ((int) newChain.slots[(size_t) i], 0, numPatternSlots - 1));
    chainCount.store (count);
    // Raised after the entries and the count are in place: the player compares this number at a
    // pattern's end and goes to entry 0 when it has changed.
    chainChanges.fetch_add (1);
}

void PatternMemory::setChainOn (bool on)
{
    // exchange returns the former value, so switching on a chain that is already on does not
    // restart it.
    if (chainIsOn.exchange (on) != on)
        chainChanges.fetch_add (1);
    if (!on)
        chainIndex.store (-1);
}

void PatternMemory::requestSlot (int slot, bool atOnce) noexcept
{
    // Slot and flag share one integer, so the audio thread takes both in a single exchange. A
    // newer request replaces one not yet taken.
    if (validSlot (slot))
        request.store (slot | (atOnce ? atOnceBit : 0));
}

void PatternMemory::jumpTo (int slot)
{
    if (!validSlot (slot))
        return;
    std::lock_guard<std::mutex> lock (messageSide);
    // Waiting selections are dropped first, or they would soon move playback away from the slot
    // set here.
    request.store (-1);
    queued.store (-1);
    playing.store (slot);
    settleLocked();
}

void PatternMemory::settle()
{
    std::lock_guard<std::mutex> lock (messageSide);
    settleLocked();
}

// The caller must hold messageSide. jumpTo and content already do, and std::mutex cannot be locked
// twice by one thread.
void PatternMemory::settleLocked()
{
    const int now = playing.load();
    const int edited = editSlot.load();
    if (now == edited)
        return;
    // The order matters. The edited bytes are saved before the live pattern is overwritten, and
    // editSlot changes last, so an audio thread playing the new slot reads that slot's own bytes
    // until the live pattern holds them all.
    slots[(size_t) edited].steps.store (live.load());
    live.store (slots[(size_t) now].steps.load());
    editSlot.store (now);
}

PatternMemoryContent PatternMemory::content()
{
    std::lock_guard<std::mutex> lock (messageSide);
    settleLocked();
    PatternMemoryContent c;
    for (int i = 0; i < numPatternSlots; ++i)
    {
        const auto& slot = slots[(size_t) i];
        c.steps[(size_t) i] = i == editSlot.load() ? live.load() : slot.steps.load();
        c.lengths[(size_t) i] = slot.length.load();
        for (size_t k = 0; k < 16; ++k)
            c.chances[(size_t) i][k] = slot.chance[k].load();
    }
    c.chain.count = chainCount.load();
    for (int i = 0; i < c.chain.count; ++i)
        c.chain.slots[(size_t) i] = chainSlots[(size_t) i].load();
    c.chainOn = chainIsOn.load();
    // Taken from editSlot, not playing, so the stored number matches the slot that was in the live
    // pattern even if the audio thread has moved on since the settling above.
    c.playing = editSlot.load();
    return c;
}

void PatternMemory::replaceContent (const PatternMemoryContent& c)
{
    // An invalid playing slot falls back to slot 0. Lengths, chances and chain entries are limited
    // to their ranges as they are stored.
    const int newPlaying = validSlot (c.playing) ? c.playing : 0;
    {
        std::lock_guard<std::mutex> lock (messageSide);
        request.store (-1);
        queued.store (-1);
        for (int i = 0; i < numPatternSlots; ++i)
        {
            auto& slot = slots[(size_t) i];
            slot.steps.store (c.steps[(size_t) i]);
            slot.length.store ((uint8_t) std::clamp ((int) c.lengths[(size_t) i], 1, 16));
            for (size_t k = 0; k < 16; ++k)
                slot.chance[k].store ((uint8_t) std::min ((int) c.chances[(size_t) i][k], 100));
        }
        playing.store (newPlaying);
        live.store (c.steps[(size_t) newPlaying]);
        editSlot.store (newPlaying);
    }
    // Called after the lock's block has closed, because setChain takes the same mutex.
    setChain (c.chain);
    setChainOn (c.chainOn);
}

const AcidPattern& PatternMemory::stepsOf (int slot) const noexcept
{
    return slot == editSlot.load() ? live : slots[(size_t) slot].steps;
}

bool PatternMemory::addSelection (int32_t sampleOffset, int slot) noexcept
{
    // A full list drops the newest selection and keeps the earlier ones; the count starts again at
    // clearSelections.
    if (selectionCount == maxSelectionsPerBlock || !validSlot (slot))
        return false;
    selections[(size_t) selectionCount++] = {sampleOffset, slot};
    return true;
}
} // namespace morvel
