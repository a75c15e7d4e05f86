#pragma once

#include "../EngineChoices.h"
#include "../MathConstants.h"
#include "../simd/LaneFloat.h"

namespace morvel
{
namespace lane
{
/** Advances a phase by one sample, wrapping into [0, 1). */
template <class L>
inline void advancePhase (L& phase, L increment) noexcept
{
    phase = phase + increment;
    phase = selectSeldom (phase >= 1.0f, phase - 1.0f, phase);
}

/** Polynomial band-limited step correction around the wrap of a phase advancing by dt per sample. The two
    regions of a cycle never overlap (dt is at most 0.45), so one quotient serves both; one voice skips it
    outside both. */
template <class L>
inline L polyBlep (L phase, L dt) noexcept
{
    const auto afterWrap = phase < dt;
    const auto beforeWrap = phase > 1.0f - dt;
    if (!mayHold (afterWrap | beforeWrap))
        return L (0.0f);
    const L t = select (afterWrap, phase, phase - 1.0f) / dt;
    const L tt = t * t;
    const L rising = 2.0f * t - tt - 1.0f;
    const L falling = tt + 2.0f * t + 1.0f;
    return select (afterWrap, rising, select (beforeWrap, falling, L (0.0f)));
}

/** +1 at phase 0, -1 at phase 0.5, no band-limiting. */
template <class L>
inline L triangle (L phase) noexcept
{
    return 4.0f * abs (phase - 0.5f) - 1.0f;
}

/** One sample of a shape (any value outside Wave plays the sine) at the phase after this sample's step;
    sineAt (phase) gives the library sine of 2 pi phase. */
template <class L, class SineAt>
inline L waveWithSine (Wave shape, L phase, L dt, L pulseWidth, SineAt&& sineAt) noexcept
{
    switch (shape)
    {
    case Wave::Saw:
        return 2.0f * phase - 1.0f - polyBlep (phase, dt);
    case Wave::Square:
    {
        L fallingPhase = phase - pulseWidth;
        fallingPhase = select (fallingPhase < 0.0f, fallingPhase + 1.0f, fallingPhase);
        return select (phase < pulseWidth, L (1.0f), L (-1.0f)) + polyBlep (phase, dt) -
               polyBlep (fallingPhase, dt);
    }
    case Wave::Triangle:
        return triangle (phase);
    case Wave::Sine:
    default:
        return sineAt (phase);
    }
}

/** The same, the library sine running on the first usedLanes lanes only. */
template <class L>
inline L wave (Wave shape, L phase, L dt, L pulseWidth, int usedLanes) noexcept
{
    return waveWithSine (shape, phase, dt, pulseWidth,
                         [usedLanes] (L at) { return sine (twoPi * at, usedLanes); });
}
} // namespace lane
} // namespace morvel
