/*
 * Steps oscillators and ladder together on SSE2 lanes, the non-portable dispatcher's choice
 * whenever isa isn't Avx2.
 */
#include "LaneSse2.h"
#include "OscillatorLadderLanesKernel.h"

namespace morvel
{
void processOscillatorLadderLanesSse2 (OscillatorLanes& oscillators, LadderLanes& ladder) noexcept
{
    oscillator_ladder_lanes_kernel::run<lane::Sse2> (oscillators, ladder);
}
} // namespace morvel
