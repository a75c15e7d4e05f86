#pragma once

// Included only by the per-instruction-set sources, each with its own lane type L. Nothing here may be an
// out-of-line function shared between those sources: each one is compiled with different target flags.

#include "../voice/LadderKernel.h"
#include "../voice/VoiceFrameKernel.h"
#include "LadderLanes.h"

namespace morvel
{
namespace ladder_lanes_kernel
{
/** Groups consecutive vectors of lanes starting at firstLane, run together so that their independent
    dependency chains overlap. */
template <class L, int Groups>
inline void runGroups (LadderLanes& lanes, int firstLane) noexcept
{
    using Lanes = lane::Traits<L>;
    constexpr int width = Lanes::width;
    lane::LadderChannel<L> channel[Groups];
    L g[Groups], k[Groups], outputGain[Groups];
    for (int j = 0; j < Groups; ++j)
    {
        const int first = firstLane + j * width;
        lane::forEachLadderField (
            channel[j], lanes, [first] (L& value, const float* row) { value = Lanes::load (row + first); });
        g[j] = Lanes::load (lanes.g + first);
        k[j] = Lanes::load (lanes.k + first);
        outputGain[j] = Lanes::load (lanes.outputGain + first);
    }

    const LadderResponse response = lanes.response;
    for (int i = 0; i < lanes.numSamples; ++i)
    {
        for (int j = 0; j < Groups; ++j)
        {
            const int first = firstLane + j * width;
            const L out = lane::processLadder (channel[j], Lanes::load (&lanes.input[i][first]), g[j], k[j],
                                               response, i);
            const L weight = Lanes::load (&lanes.weight[i][first]);
            Lanes::store (&lanes.output[i][first], lane::voiceOutput (weight, out, outputGain[j]));
        }
    }

    for (int j = 0; j < Groups; ++j)
    {
        const int first = firstLane + j * width;
        lane::forEachLadderField (
            channel[j], lanes, [first] (const L& value, float* row) { Lanes::store (row + first, value); });
    }
}

/** Every used lane, at most MaxGroups vectors at a time. */
template <class L, int MaxGroups>
inline void run (LadderLanes& lanes) noexcept
{
    constexpr int width = lane::Traits<L>::width;
    const int groups = (lanes.numLanes + width - 1) / width;
    int done = 0;
    while (done < groups)
    {
        const int first = done * width;
        const int remaining = groups - done;
        if (remaining >= 4 && MaxGroups >= 4)
        {
            runGroups<L, (MaxGroups >= 4 ? 4 : 1)> (lanes, first);
            done += MaxGroups >= 4 ? 4 : 1;
        }
        else if (remaining >= 2 && MaxGroups >= 2)
        {
            runGroups<L, (MaxGroups >= 2 ? 2 : 1)> (lanes, first);
            done += MaxGroups >= 2 ? 2 : 1;
        }
        else
        {
            runGroups<L, 1> (lanes, first);
            done += 1;
        }
    }
}
} // namespace ladder_lanes_kernel
} // namespace morvel
