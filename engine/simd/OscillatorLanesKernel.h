#pragma once

// Included only by the per-instruction-set sources, each with its own vector type V. Nothing here may be an
// out-of-line function shared between those sources: each one is compiled with different target flags.

#include "../voice/EnvelopeKernel.h"
#include "LaneSoftClip.h"
#include "OscillatorLanes.h"

#include <math.h>

namespace oscillator_lanes_kernel
{
template <class V>
using Reg = typename V::Reg;

constexpr float twoPi = 6.283185307179586f;

using lane_math::softClip;

/** phase += increment, less 1 where it reached 1. */
template <class V>
inline Reg<V> advance (Reg<V> phase, Reg<V> increment) noexcept
{
    phase = V::add (phase, increment);
    return V::select (V::greaterOrEqual (phase, V::set1 (1.0f)), V::sub (phase, V::set1 (1.0f)), phase);
}

/** The polyBLEP correction: the two regions of a cycle never overlap, so one quotient serves both. */
template <class V>
inline Reg<V> polyBlep (Reg<V> phase, Reg<V> dt) noexcept
{
    const auto one = V::set1 (1.0f);
    const auto two = V::set1 (2.0f);
    const auto afterWrap = V::less (phase, dt);
    const auto beforeWrap = V::greater (phase, V::sub (one, dt));
    const auto t = V::div (V::select (afterWrap, phase, V::sub (phase, one)), dt);
    const auto tt = V::mul (t, t);
    const auto rising = V::sub (V::sub (V::mul (two, t), tt), one);
    const auto falling = V::add (V::add (tt, V::mul (two, t)), one);
    return V::select (afterWrap, rising, V::select (beforeWrap, falling, V::zero()));
}

/** std::sin (x) of every used lane: the library call itself (the one the voice makes), so that each lane
    matches the voice. */
template <class V>
inline Reg<V> sine (Reg<V> x, int usedLanes) noexcept
{
    alignas (32) float values[V::width];
    V::store (values, x);
    for (int lane = 0; lane < V::width; ++lane)
        values[lane] = lane < usedLanes ? sinf (values[lane]) : 0.0f;
    return V::load (values);
}

template <class V>
inline Reg<V> wave (int shape, Reg<V> phase, Reg<V> dt, Reg<V> pulseWidth, int usedLanes) noexcept
{
    const auto one = V::set1 (1.0f);
    switch (shape)
    {
    case 0:
        return V::sub (V::sub (V::mul (V::set1 (2.0f), phase), one), polyBlep<V> (phase, dt));
    case 1:
    {
        auto fallingPhase = V::sub (phase, pulseWidth);
        fallingPhase =
            V::select (V::less (fallingPhase, V::zero()), V::add (fallingPhase, one), fallingPhase);
        const auto level = V::select (V::less (phase, pulseWidth), one, V::set1 (-1.0f));
        return V::sub (V::add (level, polyBlep<V> (phase, dt)), polyBlep<V> (fallingPhase, dt));
    }
    case 2:
        return V::sub (V::mul (V::set1 (4.0f), V::abs (V::sub (phase, V::set1 (0.5f)))), one);
    default:
        return sine<V> (V::mul (V::set1 (twoPi), phase), usedLanes);
    }
}

/** One envelope sample of every lane. */
template <class V>
inline void stepEnvelope (Reg<V>& stage, Reg<V>& level, Reg<V> sustain, Reg<V> attackCoeff, Reg<V> decayCoeff,
                          Reg<V> releaseCoeff) noexcept
{
    using Lane = typename V::Lane;
    Lane laneStage (stage), laneLevel (level);
    lane::stepEnvelope (laneStage, laneLevel, Lane (sustain), Lane (attackCoeff), Lane (decayCoeff),
                        Lane (releaseCoeff));
    stage = laneStage.v;
    level = laneLevel.v;
}

/** The lanes of one vector, first lane firstLane, over the whole sub-block. */
template <class V>
inline void runGroup (OscillatorLanes& l, int firstLane) noexcept
{
    const int usedLanes = l.numLanes - firstLane;
    const auto at = [firstLane] (const float* array) { return V::load (array + firstLane); };

    auto osc1Phase = at (l.osc1Phase), osc2Phase = at (l.osc2Phase), osc3Phase = at (l.osc3Phase);
    auto subPhase = at (l.subPhase);
    auto osc1UpPhase = at (l.osc1UpPhase), osc1DownPhase = at (l.osc1DownPhase);
    auto osc2UpPhase = at (l.osc2UpPhase), osc2DownPhase = at (l.osc2DownPhase);
    auto ampStage = at (l.ampStage), ampLevel = at (l.ampLevel);
    auto filterStage = at (l.filterStage), filterLevel = at (l.filterLevel);
    const auto dt1 = at (l.dt1), dt2 = at (l.dt2), dt3 = at (l.dt3), dtSub = at (l.dtSub);
    const auto dt1Up = at (l.dt1Up), dt1Down = at (l.dt1Down), dt2Up = at (l.dt2Up), dt2Down = at (l.dt2Down);
    const auto inputGain = at (l.inputGain), amplitude = at (l.amplitude);

    const auto pulseWidth = V::set1 (l.pulseWidth);
    const auto osc1Level = V::set1 (l.osc1Level), osc2Level = V::set1 (l.osc2Level);
    const auto lean = V::set1 (l.leanWeight), side = V::set1 (l.sideWeight);
    const auto centre = V::set1 (l.centreWeight), norm = V::set1 (l.unisonNorm);
    const auto inputScale = V::set1 (0.32f);

    for (int i = 0; i < l.numSamples; ++i)
    {
        stepEnvelope<V> (filterStage, filterLevel, V::set1 (l.filterSustain), V::set1 (l.filterAttack),
                         V::set1 (l.filterDecay), V::set1 (l.filterRelease));
        stepEnvelope<V> (ampStage, ampLevel, V::set1 (l.ampSustain), V::set1 (l.ampAttack),
                         V::set1 (l.ampDecay), V::set1 (l.ampRelease));
        V::store (&l.weight[i][firstLane], V::mul (ampLevel, amplitude));

        osc1Phase = advance<V> (osc1Phase, dt1);
        osc2Phase = advance<V> (osc2Phase, dt2);
        osc3Phase = advance<V> (osc3Phase, dt3);
        subPhase = advance<V> (subPhase, dtSub);

        const auto w1 = wave<V> (l.wave1, osc1Phase, dt1, pulseWidth, usedLanes);
        const auto w2 = wave<V> (l.wave2, osc2Phase, dt2, pulseWidth, usedLanes);
        auto left1 = w1, right1 = w1, left2 = w2, right2 = w2;
        if (l.unison)
        {
            osc1UpPhase = advance<V> (osc1UpPhase, dt1Up);
            osc1DownPhase = advance<V> (osc1DownPhase, dt1Down);
            osc2UpPhase = advance<V> (osc2UpPhase, dt2Up);
            osc2DownPhase = advance<V> (osc2DownPhase, dt2Down);
            const auto u1 = wave<V> (l.wave1, osc1UpPhase, dt1Up, pulseWidth, usedLanes);
            const auto d1 = wave<V> (l.wave1, osc1DownPhase, dt1Down, pulseWidth, usedLanes);
            const auto u2 = wave<V> (l.wave2, osc2UpPhase, dt2Up, pulseWidth, usedLanes);
            const auto d2 = wave<V> (l.wave2, osc2DownPhase, dt2Down, pulseWidth, usedLanes);
            const auto mixCopies = [&] (Reg<V> a, Reg<V> b, Reg<V> c, Reg<V> wa, Reg<V> wc)
            { return V::mul (V::add (V::add (V::mul (a, wa), V::mul (b, centre)), V::mul (c, wc)), norm); };
            left1 = mixCopies (u1, w1, d1, lean, side);
            right1 = mixCopies (u1, w1, d1, side, lean);
            left2 = mixCopies (u2, w2, d2, lean, side);
            right2 = mixCopies (u2, w2, d2, side, lean);
        }

        const auto osc3 = l.osc3On ? V::mul (wave<V> (l.wave3, osc3Phase, dt3, pulseWidth, usedLanes),
                                             V::set1 (l.osc3Level))
                                   : V::zero();
        const auto sub =
            l.subOn ? V::mul (softClip<V> (V::mul (V::set1 (2.4f),
                                                   sine<V> (V::mul (V::set1 (twoPi), subPhase), usedLanes))),
                              V::set1 (l.subLevel))
                    : V::zero();
        const auto noise =
            l.noiseOn ? V::mul (V::load (&l.noise[i][firstLane]), V::set1 (l.noiseLevel)) : V::zero();
        const auto common = V::add (V::add (sub, osc3), noise);

        const auto leftIn = V::add (V::add (V::mul (left1, osc1Level), V::mul (left2, osc2Level)), common);
        V::store (&l.leftInput[i][firstLane], V::mul (V::mul (leftIn, inputScale), inputGain));
        if (l.unison)
        {
            const auto rightIn =
                V::add (V::add (V::mul (right2, osc2Level), V::mul (right1, osc1Level)), common);
            V::store (&l.rightInput[i][firstLane], V::mul (V::mul (rightIn, inputScale), inputGain));
        }
    }

    const auto put = [firstLane] (float* array, Reg<V> value) { V::store (array + firstLane, value); };
    put (l.osc1Phase, osc1Phase);
    put (l.osc2Phase, osc2Phase);
    put (l.osc3Phase, osc3Phase);
    put (l.subPhase, subPhase);
    put (l.osc1UpPhase, osc1UpPhase);
    put (l.osc1DownPhase, osc1DownPhase);
    put (l.osc2UpPhase, osc2UpPhase);
    put (l.osc2DownPhase, osc2DownPhase);
    put (l.ampStage, ampStage);
    put (l.ampLevel, ampLevel);
    put (l.filterStage, filterStage);
    put (l.filterLevel, filterLevel);
}

template <class V>
inline void run (OscillatorLanes& lanes) noexcept
{
    for (int lane = 0; lane < lanes.numLanes; lane += V::width)
        runGroup<V> (lanes, lane);
}
} // namespace oscillator_lanes_kernel
