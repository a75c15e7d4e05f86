#pragma once

#include "LadderLanes.h"
#include "OscillatorLanes.h"

namespace morvel
{
/** The oscillator lanes and the ladder lanes of a sub-block in one loop over its samples: each sample's
    voice frames go straight into the ladder rows (the right inputs after the left ones under unison, as
    oscillators.numLanes voices lay them out) and the ladder steps on them. The ladder's long dependency
    chain leaves the processor idle most of a sample; the next sample's oscillators, which do not depend
    on it, run in that shadow. The same results as processOscillatorLanes, the rows copied, then
    processLadderLanes. The padding of both must be cleared first. */
void processOscillatorLadderLanesSse2 (OscillatorLanes& oscillators, LadderLanes& ladder) noexcept;
void processOscillatorLadderLanesAvx2 (OscillatorLanes& oscillators, LadderLanes& ladder) noexcept;

/** The vector lanes of isa (Sse2 or Avx2); the portable build has none. */
inline void processOscillatorLadderLanes (OscillatorLanes& oscillators, LadderLanes& ladder,
                                          LaneIsa isa) noexcept
{
#if MORVEL_PORTABLE
    (void) oscillators;
    (void) ladder;
    (void) isa;
#else
    if (isa == LaneIsa::Avx2)
        processOscillatorLadderLanesAvx2 (oscillators, ladder);
    else
        processOscillatorLadderLanesSse2 (oscillators, ladder);
#endif
}
} // namespace morvel
