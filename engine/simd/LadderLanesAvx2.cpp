// Compiled with -mavx2 (and without -mfma): called only where the processor reports AVX2.

#include "LadderLanesKernel.h"
#include "LaneAvx2.h"

namespace morvel
{
void processLadderLanesAvx2 (LadderLanes& lanes) noexcept
{
    ladder_lanes_kernel::run<lane::Avx2, 2> (lanes);
}
} // namespace morvel
