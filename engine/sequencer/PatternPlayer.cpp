/*
 * Maps a running step number to a slot and a step within it, and picks the slot that follows at
 * each pattern end. The anchor is the step number at which the playing pattern began, so the
 * distance from it, wrapped by the slot's length, is the pattern step. A block with a clock needs
 * beginBlock, then step in rising order, then endBlock; one without a clock uses idleBlock. step
 * needs an attached memory, while the block calls and restart do nothing without one.
 */
#include "PatternPlayer.h"

namespace morvel
{
namespace
{
constexpr double selectionTolerance = 1.0e-9; // beats; a selection on a step's sample belongs to that step

int64_t wrap (int64_t value, int64_t length) noexcept
{
    // % keeps the sign, so steps before position 0 need the correction: -1 with length 16 gives
    // 15. The length must be above 0.
    const int64_t r = value % length;
    return r < 0 ? r + length : r;
}

bool chainPlays (const PatternMemory& memory) noexcept
{
    return memory.chainOn() && memory.chainEntryCount() > 0;
}
} // namespace

bool PatternPlayer::chanceAllows (int64_t o, int32_t chance) noexcept
{
    if (chance >= PatternMemoryContent::alwaysPlays)
        return true;
    // splitmix64's finaliser over the step number: the same draw on every machine and block size.
    uint64_t z = (uint64_t) o + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The remainder is 0 to 99, so a chance of 30 lets 0 to 29 through and a chance of 0 lets
    // nothing through.
    return (int32_t) (z % 100u) < chance;
}

void PatternPlayer::restart() noexcept
{
    if (memory == nullptr)
        return;
    anchor = 0;
    // With -1 here, step 0 counts as the direct successor and is not placed anew. startPending
    // keeps that first step from moving the chain past entry 0.
    lastStep = -1;
    startPending = true;
    if (chainPlays (*memory))
    {
        chainGenerationSeen = memory->chainGeneration();
        chainPosition = 0;
        memory->playing.store (memory->chainEntry (0));
        memory->chainIndex.store (0);
    }
}

void PatternPlayer::select (int slot, bool atOnce) noexcept
{
    if (atOnce)
    {
        // The new pattern takes the playing one's place in the bar.
        memory->playing.store (slot);
        // The anchor is left alone: five steps into a pattern, a change to a slot of length 4 goes
        // on at its step 1. An earlier queued slot is dropped.
        memory->queued.store (-1);
    }
    else
    {
        memory->queued.store (slot);
    }
}

void PatternPlayer::beginBlock (double startBeat, double d) noexcept
{
    if (memory == nullptr)
        return;
    blockStart = startBeat;
    beatsPerSample = d;
    nextSelection = 0;
    const int request = memory->takeRequest();
    if (request >= 0)
        select (request & 0xff, (request & PatternMemory::atOnceBit) != 0);
}

void PatternPlayer::takeSelectionsUpTo (double beat) noexcept
{
    for (; nextSelection < memory->numSelections(); ++nextSelection)
    {
        const auto& selection = memory->selection (nextSelection);
        // Stopping at the first later selection relies on the list being in order of sample
        // offset. When several are due, the last one stays queued.
        if (blockStart + (double) selection.sampleOffset * beatsPerSample > beat + selectionTolerance)
            break;
        select (selection.slot, false);
    }
}

void PatternPlayer::endBlock() noexcept
{
    if (memory == nullptr)
        return;
    // Selections after the block's last step are queued now, since their offsets mean nothing in
    // the next block.
    for (; nextSelection < memory->numSelections(); ++nextSelection)
        select (memory->selection (nextSelection).slot, false);
    memory->clearSelections();
}

void PatternPlayer::idleBlock() noexcept
{
    if (memory == nullptr)
        return;
    // Without a clock there is no pattern end to wait for.
    const int request = memory->takeRequest();
    if (request >= 0)
        select (request & 0xff, true);
    for (int i = 0; i < memory->numSelections(); ++i)
        select (memory->selection (i).slot, true);
    memory->clearSelections();
    // Reached with a slot still queued from when the clock ran, if nothing newer was selected.
    if (memory->queued.load() >= 0)
    {
        memory->playing.store (memory->queued.load());
        memory->queued.store (-1);
    }
    // Makes the next step place itself anew instead of continuing the old count.
    lastStep = INT64_MIN;
}

void PatternPlayer::placeFromStepZero (int64_t o) noexcept
{
    if (!chainPlays (*memory))
    {
        // Step 35 with length 16 lies 3 steps in, so the anchor is 32.
        anchor = o - wrap (o, memory->length (memory->playing.load()));
        return;
    }
    // Under host sync the chain lies from position 0: entry after entry, each its own length.
    chainGenerationSeen = memory->chainGeneration();
    const int count = memory->chainEntryCount();
    int64_t period = 0;
    for (int i = 0; i < count; ++i)
        period += memory->length (memory->chainEntry (i));
    // With entries of 16 and 8 steps the period is 24: step 43 is 19 into it, past the first entry
    // and 3 into the second, so the anchor is 40. The loop stops at the last entry without testing
    // it, which keeps the index in range.
    int64_t into = wrap (o, period);
    int entry = 0;
    for (; entry < count - 1; ++entry)
    {
        const int64_t entryLength = memory->length (memory->chainEntry (entry));
        if (into < entryLength)
            break;
        into -= entryLength;
    }
    chainPosition = entry;
    anchor = o - into;
    memory->playing.store (memory->chainEntry (entry));
    memory->chainIndex.store (entry);
}

PatternPlayer::Step PatternPlayer::step (int64_t o, double w) noexcept
{
    takeSelectionsUpTo (w);

    bool phraseStart = startPending;
    startPending = false;
    // A jump in the step numbers, such as a moved host position, starts a new phrase.
    if (lastStep == INT64_MIN || o != lastStep + 1)
    {
        placeFromStepZero (o);
        phraseStart = true;
    }
    lastStep = o;

    const int before = memory->playing.load();
    if (wrap (o - anchor, memory->length (before)) == 0)
    {
        // The playing pattern ends here (or a phrase starts): the queued one, else the chain's next.
        const int waiting = memory->queued.load();
        // A queued slot goes before the chain and leaves chainPosition alone, so the chain later
        // resumes with its next entry.
        if (waiting >= 0)
        {
            memory->playing.store (waiting);
            memory->queued.store (-1);
        }
        else if (!phraseStart && chainPlays (*memory))
        {
            const uint32_t generation = memory->chainGeneration();
            chainPosition =
                generation != chainGenerationSeen ? 0 : (chainPosition + 1) % memory->chainEntryCount();
            chainGenerationSeen = generation;
            memory->playing.store (memory->chainEntry (chainPosition));
            memory->chainIndex.store (chainPosition);
        }
        // Moved even when the same slot repeats, so a new length counts from this pass: at step
        // 34, length 12 gives step 2 from anchor 32, but 10 from anchor 0.
        anchor = o;
    }

    const int slot = memory->playing.load();
    Step result;
    result.steps = &memory->stepsOf (slot);
    result.patternStep = (int32_t) wrap (o - anchor, memory->length (slot));
    result.chance = memory->stepChance (slot, result.patternStep);
    return result;
}
} // namespace morvel
