#include "LadderLanesKernel.h"
#include "LaneSse2.h"

namespace morvel
{
void processLadderLanesSse2 (LadderLanes& lanes) noexcept
{
    // Four vectors at a time: the ladder is latency-bound, so independent chains fill the pipeline.
    ladder_lanes_kernel::run<lane::Sse2, 4> (lanes);
}
} // namespace morvel
