/*
 * Zeroes the state, coefficients, input and weight of unused ladder lanes, since kernels run whole
 * vectors.
 */
#include "LadderLanes.h"

namespace morvel
{
void LadderLanes::clearPadding() noexcept
{
    for (int lane = numLanes; lane < maxLanes; ++lane)
    {
        load (lane, LadderState{}, 0.0f, 0.0f, 0.0f);
        for (int i = 0; i < numSamples; ++i)
            input[i][lane] = weight[i][lane] = 0.0f;
    }
}
} // namespace morvel
