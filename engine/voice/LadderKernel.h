#pragma once

#include "../EngineChoices.h"
#include "../SoftClip.h"
#include "LadderState.h"

namespace morvel
{
namespace lane
{
/** One output sample of the ladder, run twice per sample (half-way point, then the sample itself). Each
    stage takes the freshly updated saturated output of the stage before it and its own from before the
    update; the feedback always comes from the unsaturated fourth stage, whatever the response. */
template <class L, class Clip>
inline L processLadder (LadderChannel<L>& s, L x, L g, L k, LadderMode mode, Clip&& clip) noexcept
{
    L t0 (0.0f);
    const L passInputs[2] = {(x + s.lastInput) * 0.5f, x};
    for (L u : passInputs)
    {
        u = u - k * s.y4;
        t0 = clip (u);
        s.y1 = s.y1 + g * (t0 - s.t1);
        s.t1 = clip (s.y1);
        s.y2 = s.y2 + g * (s.t1 - s.t2);
        s.t2 = clip (s.y2);
        s.y3 = s.y3 + g * (s.t2 - s.t3);
        s.t3 = clip (s.y3);
        s.y4 = s.y4 + g * (s.t3 - s.t4);
        s.t4 = clip (s.y4);
    }
    s.lastInput = x;

    switch (mode)
    {
    case LadderMode::LowPass24:
        return s.y4;
    case LadderMode::LowPass12:
        return s.y2;
    case LadderMode::BandPass:
        return (s.y2 - s.y4) * 2.0f;
    case LadderMode::HighPass:
    default:
        return t0 - 4.0f * s.y1 + 6.0f * s.y2 - 4.0f * s.y3 + s.y4;
    }
}

/** The ladder with the one saturation curve. */
template <class L>
inline L processLadder (LadderChannel<L>& s, L x, L g, L k, LadderMode mode) noexcept
{
    return processLadder (s, x, g, k, mode, [] (L value) { return softClip (value); });
}
} // namespace lane
} // namespace morvel
