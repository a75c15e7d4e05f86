#pragma once

// What no output shows, by design: the tail clearing turned off to compare against, and whether the
// last block took the path that skips the stages before the reverb (its samples are the same either way).
#include "engine/fx/FxRack.h"

namespace morvel
{
struct FxRackInsideView
{
    /** Off: tails that would reach the output only below what a 24-bit file holds keep ringing. */
    static void setClearsFaintTails (FxRack& rack, bool clears) noexcept { rack.clearsFaintTails = clears; }
    /** True when the last process call found silent input and every stage before the reverb at rest, and
        so only ran the reverb and the master. */
    static bool lastBlockSkippedStagesBeforeReverb (const FxRack& rack) noexcept
    {
        return rack.skippedStagesBeforeReverb;
    }
};
} // namespace morvel
