#include "LaneSse2.h"
#include "OscillatorLanesKernel.h"

void processOscillatorLanesSse2 (OscillatorLanes& lanes) noexcept
{
    oscillator_lanes_kernel::run<lane::Sse2> (lanes);
}
