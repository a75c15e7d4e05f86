#include "LadderLanes.h"

#include <algorithm>

namespace morvel
{
void LadderLanes::clearPadding() noexcept
{
    // Up to the end of the widest vector the used lanes reach: no kernel reads further.
    constexpr int widest = 8;
    const int end = std::min (maxLanes, (numLanes + widest - 1) / widest * widest);
    for (int lane = numLanes; lane < end; ++lane)
    {
        load (lane, LadderState{}, 0.0f, 0.0f, 0.0f);
        for (int i = 0; i < numSamples; ++i)
            input[i][lane] = weight[i][lane] = 0.0f;
    }
}
} // namespace morvel
