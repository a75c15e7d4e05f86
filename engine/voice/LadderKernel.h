#pragma once

#include "../EngineChoices.h"
#include "../SoftClip.h"
#include "LadderResponse.h"
#include "LadderState.h"

namespace morvel
{
namespace lane
{
/** Runs the ladder over one input sample, twice (half-way point, then the sample itself); returns the
    saturated input of the second pass. Each stage takes the freshly updated saturated output of the stage
    before it and its own from before the update; the feedback always comes from the unsaturated fourth
    stage, whatever the response. between() runs after the first pass: work that does not depend on the
    ladder, placed there, runs while the ladder's dependency chain waits. */
template <class L, class Clip, class Between>
inline L stepLadder (LadderChannel<L>& s, L x, L g, L k, Clip&& clip, Between&& between) noexcept
{
    L t0 (0.0f);
    const L passInputs[2] = {(x + s.lastInput) * 0.5f, x};
    for (int pass = 0; pass < 2; ++pass)
    {
        L u = passInputs[pass] - k * s.y4;
        t0 = clip (u);
        s.y1 = s.y1 + g * (t0 - s.t1);
        s.t1 = clip (s.y1);
        s.y2 = s.y2 + g * (s.t1 - s.t2);
        s.t2 = clip (s.y2);
        s.y3 = s.y3 + g * (s.t2 - s.t3);
        s.t3 = clip (s.y3);
        s.y4 = s.y4 + g * (s.t3 - s.t4);
        s.t4 = clip (s.y4);
        if (pass == 0)
            between();
    }
    s.lastInput = x;
    return t0;
}

template <class L, class Clip>
inline L stepLadder (LadderChannel<L>& s, L x, L g, L k, Clip&& clip) noexcept
{
    return stepLadder (s, x, g, k, clip, [] {});
}

/** A response taken from the stages after a step (t0 the saturated input of its second pass). */
template <class L>
inline L ladderOutput (const LadderChannel<L>& s, L t0, LadderMode mode) noexcept
{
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

/** One output sample of the ladder in one response. */
template <class L, class Clip>
inline L processLadder (LadderChannel<L>& s, L x, L g, L k, LadderMode mode, Clip&& clip) noexcept
{
    return ladderOutput (s, stepLadder (s, x, g, k, clip), mode);
}

/** Output sample `sample` of a sub-block in its response, fading between two while a change of mode fades
    in. */
template <class L, class Clip>
inline L processLadder (LadderChannel<L>& s, L x, L g, L k, const LadderResponse& response, int sample,
                        Clip&& clip) noexcept
{
    if (response.fadeIn == nullptr)
        return processLadder (s, x, g, k, response.mode, clip);
    const L t0 = stepLadder (s, x, g, k, clip);
    const L from = ladderOutput (s, t0, response.fadingFrom);
    return from + (ladderOutput (s, t0, response.mode) - from) * L (response.fadeIn[sample]);
}

/** processLadder with a response, between() run after the ladder's first pass (see stepLadder). */
template <class L, class Clip, class Between>
inline L processLadder (LadderChannel<L>& s, L x, L g, L k, const LadderResponse& response, int sample,
                        Clip&& clip, Between&& between) noexcept
{
    const L t0 = stepLadder (s, x, g, k, clip, between);
    if (response.fadeIn == nullptr)
        return ladderOutput (s, t0, response.mode);
    const L from = ladderOutput (s, t0, response.fadingFrom);
    return from + (ladderOutput (s, t0, response.mode) - from) * L (response.fadeIn[sample]);
}

/** The ladder with the one saturation curve. */
template <class L>
inline L processLadder (LadderChannel<L>& s, L x, L g, L k, LadderMode mode) noexcept
{
    return processLadder (s, x, g, k, mode, [] (L value) { return softClip (value); });
}

/** The same, sample `sample` of a sub-block in its response. */
template <class L>
inline L processLadder (LadderChannel<L>& s, L x, L g, L k, const LadderResponse& response,
                        int sample) noexcept
{
    return processLadder (s, x, g, k, response, sample, [] (L value) { return softClip (value); });
}
} // namespace lane
} // namespace morvel
