#pragma once

// Included only by the per-instruction-set sources, each with its own vector type V. Nothing here may be an
// out-of-line function shared between those sources: each one is compiled with different target flags.

#include "LadderLanes.h"
#include "LaneSoftClip.h"

namespace ladder_lanes_kernel
{
using lane_math::softClip;

/** Groups consecutive vectors of lanes starting at firstLane, run together so that their independent
    dependency chains overlap. */
template <class V, int Groups>
inline void runGroups (LadderLanes& lanes, int firstLane) noexcept
{
    using Reg = typename V::Reg;
    constexpr int width = V::width;
    Reg g[Groups], k[Groups], y1[Groups], y2[Groups], y3[Groups], y4[Groups];
    Reg t1[Groups], t2[Groups], t3[Groups], t4[Groups], last[Groups], outputGain[Groups];
    for (int j = 0; j < Groups; ++j)
    {
        const int lane = firstLane + j * width;
        g[j] = V::load (lanes.g + lane);
        k[j] = V::load (lanes.k + lane);
        y1[j] = V::load (lanes.y1 + lane);
        y2[j] = V::load (lanes.y2 + lane);
        y3[j] = V::load (lanes.y3 + lane);
        y4[j] = V::load (lanes.y4 + lane);
        t1[j] = V::load (lanes.t1 + lane);
        t2[j] = V::load (lanes.t2 + lane);
        t3[j] = V::load (lanes.t3 + lane);
        t4[j] = V::load (lanes.t4 + lane);
        last[j] = V::load (lanes.lastInput + lane);
        outputGain[j] = V::load (lanes.outputGain + lane);
    }

    const int mode = lanes.mode;
    for (int i = 0; i < lanes.numSamples; ++i)
    {
        for (int j = 0; j < Groups; ++j)
        {
            const int lane = firstLane + j * width;
            const Reg x = V::load (&lanes.input[i][lane]);
            Reg t0{};
            const Reg passInputs[2] = {V::mul (V::add (x, last[j]), V::set1 (0.5f)), x};
            for (Reg u : passInputs)
            {
                u = V::sub (u, V::mul (k[j], y4[j]));
                t0 = softClip<V> (u);
                y1[j] = V::add (y1[j], V::mul (g[j], V::sub (t0, t1[j])));
                t1[j] = softClip<V> (y1[j]);
                y2[j] = V::add (y2[j], V::mul (g[j], V::sub (t1[j], t2[j])));
                t2[j] = softClip<V> (y2[j]);
                y3[j] = V::add (y3[j], V::mul (g[j], V::sub (t2[j], t3[j])));
                t3[j] = softClip<V> (y3[j]);
                y4[j] = V::add (y4[j], V::mul (g[j], V::sub (t3[j], t4[j])));
                t4[j] = softClip<V> (y4[j]);
            }
            last[j] = x;

            Reg out;
            switch (mode)
            {
            case 0:
                out = y4[j];
                break;
            case 1:
                out = y2[j];
                break;
            case 2:
                out = V::mul (V::sub (y2[j], y4[j]), V::set1 (2.0f));
                break;
            default:
                out = V::add (V::sub (V::add (V::sub (t0, V::mul (V::set1 (4.0f), y1[j])),
                                              V::mul (V::set1 (6.0f), y2[j])),
                                      V::mul (V::set1 (4.0f), y3[j])),
                              y4[j]);
                break;
            }
            V::store (&lanes.output[i][lane],
                      V::mul (V::load (&lanes.weight[i][lane]), V::mul (out, outputGain[j])));
        }
    }

    for (int j = 0; j < Groups; ++j)
    {
        const int lane = firstLane + j * width;
        V::store (lanes.y1 + lane, y1[j]);
        V::store (lanes.y2 + lane, y2[j]);
        V::store (lanes.y3 + lane, y3[j]);
        V::store (lanes.y4 + lane, y4[j]);
        V::store (lanes.t1 + lane, t1[j]);
        V::store (lanes.t2 + lane, t2[j]);
        V::store (lanes.t3 + lane, t3[j]);
        V::store (lanes.t4 + lane, t4[j]);
        V::store (lanes.lastInput + lane, last[j]);
    }
}

/** Every used lane, at most MaxGroups vectors at a time. */
template <class V, int MaxGroups>
inline void run (LadderLanes& lanes) noexcept
{
    const int groups = (lanes.numLanes + V::width - 1) / V::width;
    int done = 0;
    while (done < groups)
    {
        const int lane = done * V::width;
        const int remaining = groups - done;
        if (remaining >= 4 && MaxGroups >= 4)
        {
            runGroups<V, (MaxGroups >= 4 ? 4 : 1)> (lanes, lane);
            done += MaxGroups >= 4 ? 4 : 1;
        }
        else if (remaining >= 2 && MaxGroups >= 2)
        {
            runGroups<V, (MaxGroups >= 2 ? 2 : 1)> (lanes, lane);
            done += MaxGroups >= 2 ? 2 : 1;
        }
        else
        {
            runGroups<V, 1> (lanes, lane);
            done += 1;
        }
    }
}
} // namespace ladder_lanes_kernel
