#pragma once

#include "../MathConstants.h"
#include "../SoftClip.h"
#include "EnvelopeKernel.h"
#include "OscillatorKernel.h"
#include "VoiceLaneState.h"

namespace morvel
{
namespace lane
{
constexpr float subDrive = 2.4f;          ///< turns the sub's sine into a rounded square
constexpr float ladderInputScale = 0.32f; ///< headroom of the oscillator mix into the ladder

/** One sample of a voice before its ladder. */
template <class L>
struct VoiceFrame
{
    L weight{};     ///< amplitude envelope output x amplitude scale
    L leftInput{};  ///< ladder input of the left (or only) channel
    L rightInput{}; ///< ladder input of the right channel, set only under unison
};

/** The three copies of a unison oscillator weighted into one side, normalised. */
template <class L>
inline L mixCopies (L upper, L centre, L lower, L upperWeight, L centreWeight, L lowerWeight, L norm) noexcept
{
    return (upper * upperWeight + centre * centreWeight + lower * lowerWeight) * norm;
}

/** A ladder channel's input: two oscillators at their levels, the common part, headroom and drive. */
template <class L>
inline L ladderInput (L first, L firstLevel, L second, L secondLevel, L common, L inputGain) noexcept
{
    return (first * firstLevel + second * secondLevel + common) * ladderInputScale * inputGain;
}

/** Steps both envelopes (filter first) by one sample; returns the amplitude envelope's output times the
    amplitude scale. */
template <class L>
inline L stepEnvelopes (VoiceOscillators<L>& s, L amplitude, const VoiceFrameSettings& set) noexcept
{
    if (set.sustainFollow >= 1.0f)
    {
        stepEnvelope (s.filterStage, s.filterLevel, L (set.filterSustain), L (set.filterAttack),
                      L (set.filterDecay), L (set.filterRelease));
        return stepEnvelope (s.ampStage, s.ampLevel, L (set.ampSustain), L (set.ampAttack), L (set.ampDecay),
                             L (set.ampRelease)) *
               amplitude;
    }
    const L follow (set.sustainFollow);
    stepEnvelope (s.filterStage, s.filterLevel, L (set.filterSustain), L (set.filterAttack),
                  L (set.filterDecay), L (set.filterRelease), follow);
    return stepEnvelope (s.ampStage, s.ampLevel, L (set.ampSustain), L (set.ampAttack), L (set.ampDecay),
                         L (set.ampRelease), follow) *
           amplitude;
}

/** Steps every oscillator phase by one sample (the unison copies' only under unison). */
template <class L>
inline void advancePhases (VoiceOscillators<L>& s, const PhaseIncrements<L>& inc,
                           const VoiceFrameSettings& set) noexcept
{
    advancePhase (s.osc1Phase, inc.dt1);
    advancePhase (s.osc2Phase, inc.dt2);
    advancePhase (s.osc3Phase, inc.dt3);
    advancePhase (s.subPhase, inc.dtSub);
    if (set.unison)
    {
        advancePhase (s.osc1UpPhase, inc.dt1Up);
        advancePhase (s.osc1DownPhase, inc.dt1Down);
        advancePhase (s.osc2UpPhase, inc.dt2Up);
        advancePhase (s.osc2DownPhase, inc.dt2Down);
    }
}

/** Steps both envelopes (filter first) and every oscillator phase by one sample; returns the amplitude
    envelope's output times the amplitude scale. */
template <class L>
inline L stepVoice (VoiceOscillators<L>& s, const PhaseIncrements<L>& inc, L amplitude,
                    const VoiceFrameSettings& set) noexcept
{
    const L weight = stepEnvelopes (s, amplitude, set);
    advancePhases (s, inc, set);
    return weight;
}

/** The oscillators, sub and noise at the phases of a sample after its step, mixed into the ladder inputs
    (rightInput only under unison). Only the phases of s are read. nextNoise() gives the noise source's
    next value; it is called only when the noise is on. */
template <class L, class Noise>
inline void mixVoiceInputs (VoiceFrame<L>& frame, const VoiceOscillators<L>& s, const PhaseIncrements<L>& inc,
                            L inputGain, const VoiceFrameSettings& set, Noise&& nextNoise,
                            int usedLanes) noexcept
{
    const L pulseWidth (set.pulseWidth);
    const L w1 = wave (set.wave1, s.osc1Phase, inc.dt1, pulseWidth, usedLanes);
    const L w2 = wave (set.wave2, s.osc2Phase, inc.dt2, pulseWidth, usedLanes);
    L left1 = w1, right1 = w1, left2 = w2, right2 = w2;
    if (set.unison)
    {
        const L u1 = wave (set.wave1, s.osc1UpPhase, inc.dt1Up, pulseWidth, usedLanes);
        const L d1 = wave (set.wave1, s.osc1DownPhase, inc.dt1Down, pulseWidth, usedLanes);
        const L u2 = wave (set.wave2, s.osc2UpPhase, inc.dt2Up, pulseWidth, usedLanes);
        const L d2 = wave (set.wave2, s.osc2DownPhase, inc.dt2Down, pulseWidth, usedLanes);
        // The upper copy leans left, the lower copy right.
        const L lean (set.leanWeight), side (set.sideWeight), centre (set.centreWeight),
            norm (set.unisonNorm);
        left1 = mixCopies (u1, w1, d1, lean, centre, side, norm);
        right1 = mixCopies (u1, w1, d1, side, centre, lean, norm);
        left2 = mixCopies (u2, w2, d2, lean, centre, side, norm);
        right2 = mixCopies (u2, w2, d2, side, centre, lean, norm);
    }

    const L osc3 =
        set.osc3On ? wave (set.wave3, s.osc3Phase, inc.dt3, pulseWidth, usedLanes) * set.osc3Level : L (0.0f);
    const L sub =
        set.subOn ? softClip (subDrive * sine (twoPi * s.subPhase, usedLanes)) * set.subLevel : L (0.0f);
    const L noise = set.noiseOn ? nextNoise() * set.noiseLevel : L (0.0f);
    const L common = sub + osc3 + noise;

    const L osc1Level (set.osc1Level), osc2Level (set.osc2Level);
    frame.leftInput = ladderInput (left1, osc1Level, left2, osc2Level, common, inputGain);
    if (set.unison)
        frame.rightInput = ladderInput (right2, osc2Level, right1, osc1Level, common, inputGain);
}

/** Steps both envelopes (filter first) and the oscillators by one sample and mixes them into the ladder
    inputs. nextNoise() gives the noise source's next value; it is called only when the noise is on. */
template <class L, class Noise>
inline VoiceFrame<L> voiceFrame (VoiceOscillators<L>& s, const PhaseIncrements<L>& inc, L inputGain,
                                 L amplitude, const VoiceFrameSettings& set, Noise&& nextNoise,
                                 int usedLanes) noexcept
{
    VoiceFrame<L> frame;
    frame.weight = stepVoice (s, inc, amplitude, set);
    mixVoiceInputs (frame, s, inc, inputGain, set, nextNoise, usedLanes);
    return frame;
}

/** A ladder channel's contribution to the mix. */
template <class L>
inline L voiceOutput (L weight, L filterOut, L outputGain) noexcept
{
    return weight * (filterOut * outputGain);
}
} // namespace lane
} // namespace morvel
