// Compiled with -mavx2 (and without -mfma): called only where the processor reports AVX2.

#include "LaneAvx2.h"
#include "OscillatorLanesKernel.h"

namespace morvel
{
void processOscillatorLanesAvx2 (OscillatorLanes& lanes) noexcept
{
    oscillator_lanes_kernel::run<lane::Avx2> (lanes);
}
} // namespace morvel
