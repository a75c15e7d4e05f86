/*
 * Runs the oscillator kernel with four voices per vector, sample by sample.
 */
#include "LaneSse2.h"
#include "OscillatorLanesKernel.h"

namespace morvel
{
void processOscillatorLanesSse2 (OscillatorLanes& lanes) noexcept
{
    oscillator_lanes_kernel::run<lane::Sse2> (lanes);
}
} // namespace morvel
