// Compiled with -mavx2 (and without -mfma): called only where the processor reports AVX2.

#include "LaneAvx2.h"
#include "OscillatorLadderLanesKernel.h"

namespace morvel
{
void processOscillatorLadderLanesAvx2 (OscillatorLanes& oscillators, LadderLanes& ladder) noexcept
{
    oscillator_ladder_lanes_kernel::run<lane::Avx2> (oscillators, ladder);
}
} // namespace morvel
