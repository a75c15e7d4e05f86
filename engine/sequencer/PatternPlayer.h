#pragma once

#include "PatternMemory.h"

#include <cstdint>

namespace morvel
{
/** The arpeggiator's view of the pattern memory, on the audio thread: which slot plays at a step and at
    which of its steps, where queued selections and the chain take over (the playing pattern's end), and
    the per-step chance. Without a memory the arpeggiator plays its one pattern as before. */
class PatternPlayer
{
public:
    void attach (PatternMemory* memoryToPlay) noexcept { memory = memoryToPlay; }
    bool attached() const noexcept { return memory != nullptr; }

    /** A free-running restart (the first key of a phrase): the pattern, or the chain, from its start. */
    void restart() noexcept;
    /** Before a running block's steps: start is the block's first beat, d its beats per sample. */
    void beginBlock (double startBeat, double beatsPerSample) noexcept;
    /** After a running block's steps: what is left of the block's selections is queued. */
    void endBlock() noexcept;
    /** A block without the arpeggiator running: selections take effect at once. */
    void idleBlock() noexcept;

    struct Step
    {
        const AcidPattern* steps = nullptr;
        int32_t patternStep = 0;
        int32_t chance = PatternMemoryContent::alwaysPlays;
    };
    /** The slot and pattern step of global step o, whose grid beat is w. Called once per step, in order. */
    Step step (int64_t o, double w) noexcept;

    /** Whether a step with this chance plays at global step o: a counter-based draw, so the same step
        always draws the same (a restart, counted from step 0, starts the draws again). */
    static bool chanceAllows (int64_t o, int32_t chance) noexcept;

private:
    void select (int slot, bool atOnce) noexcept;
    void takeSelectionsUpTo (double beat) noexcept;
    /** After a jump of the step numbers: the playing pattern's (or the chain's) place from step 0. */
    void placeFromStepZero (int64_t o) noexcept;

    PatternMemory* memory = nullptr;
    int64_t anchor = 0;           ///< the global step at which the playing pattern began
    int64_t lastStep = INT64_MIN; ///< the previous step handled; a gap means the clock jumped
    bool startPending = false;    ///< the next step starts a phrase: no chain advance there
    int chainPosition = -1;
    uint32_t chainGenerationSeen = 0;
    double blockStart = 0.0, beatsPerSample = 0.0;
    int nextSelection = 0;
};
} // namespace morvel
