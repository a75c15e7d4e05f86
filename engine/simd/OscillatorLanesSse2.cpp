#include "LaneOpsSse2.h"
#include "OscillatorLanesKernel.h"

void processOscillatorLanesSse2 (OscillatorLanes& lanes) noexcept
{
    oscillator_lanes_kernel::run<Sse2> (lanes);
}
