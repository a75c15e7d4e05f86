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

/** The oscillators whose phase may feed the library sine, in the order of VoiceOscillators. */
enum class SineOf
{
    osc1,
    osc1Up,
    osc1Down,
    osc2,
    osc2Up,
    osc2Down,
    osc3,
    sub
};
constexpr int numSineSources = 8;

/** The library sine of 2 pi phase on the first usedLanes lanes (the rest give 0). */
struct LibrarySines
{
    int usedLanes;
    template <class L>
    L operator() (SineOf, L phase) const noexcept
    {
        return sine (twoPi * phase, usedLanes);
    }
};

/** The oscillators, sub and noise at the phases of a sample after its step, mixed into the ladder inputs
    (rightInput only under unison). Only the phases of s are read. nextNoise() gives the noise source's
    next value; it is called only when the noise is on. sines (which, phase) gives the library sine of
    2 pi phase for that oscillator's phase. */
template <class L, class Noise, class Sines>
inline void mixVoiceInputsWithSines (VoiceFrame<L>& frame, const VoiceOscillators<L>& s,
                                     const PhaseIncrements<L>& inc, L inputGain,
                                     const VoiceFrameSettings& set, Noise&& nextNoise,
                                     const Sines& sines) noexcept
{
    const auto sineOf = [&sines] (SineOf which)
    { return [&sines, which] (L phase) { return sines (which, phase); }; };
    const L pulseWidth (set.pulseWidth);
    const L w1 = waveWithSine (set.wave1, s.osc1Phase, inc.dt1, pulseWidth, sineOf (SineOf::osc1));
    const L w2 = waveWithSine (set.wave2, s.osc2Phase, inc.dt2, pulseWidth, sineOf (SineOf::osc2));
    L left1 = w1, right1 = w1, left2 = w2, right2 = w2;
    if (set.unison)
    {
        const L u1 = waveWithSine (set.wave1, s.osc1UpPhase, inc.dt1Up, pulseWidth, sineOf (SineOf::osc1Up));
        const L d1 =
            waveWithSine (set.wave1, s.osc1DownPhase, inc.dt1Down, pulseWidth, sineOf (SineOf::osc1Down));
        const L u2 = waveWithSine (set.wave2, s.osc2UpPhase, inc.dt2Up, pulseWidth, sineOf (SineOf::osc2Up));
        const L d2 =
            waveWithSine (set.wave2, s.osc2DownPhase, inc.dt2Down, pulseWidth, sineOf (SineOf::osc2Down));
        // The upper copy leans left, the lower copy right.
        const L lean (set.leanWeight), side (set.sideWeight), centre (set.centreWeight),
            norm (set.unisonNorm);
        left1 = mixCopies (u1, w1, d1, lean, centre, side, norm);
        right1 = mixCopies (u1, w1, d1, side, centre, lean, norm);
        left2 = mixCopies (u2, w2, d2, lean, centre, side, norm);
        right2 = mixCopies (u2, w2, d2, side, centre, lean, norm);
    }

    const L osc3 = set.osc3On
                       ? waveWithSine (set.wave3, s.osc3Phase, inc.dt3, pulseWidth, sineOf (SineOf::osc3)) *
                             set.osc3Level
                       : L (0.0f);
    const L sub = set.subOn ? softClip (subDrive * sines (SineOf::sub, s.subPhase)) * set.subLevel : L (0.0f);
    const L noise = set.noiseOn ? nextNoise() * set.noiseLevel : L (0.0f);
    const L common = sub + osc3 + noise;

    const L osc1Level (set.osc1Level), osc2Level (set.osc2Level);
    frame.leftInput = ladderInput (left1, osc1Level, left2, osc2Level, common, inputGain);
    if (set.unison)
        frame.rightInput = ladderInput (right2, osc2Level, right1, osc1Level, common, inputGain);
}

/** The same with the library sine on the first usedLanes lanes. */
template <class L, class Noise>
inline void mixVoiceInputs (VoiceFrame<L>& frame, const VoiceOscillators<L>& s, const PhaseIncrements<L>& inc,
                            L inputGain, const VoiceFrameSettings& set, Noise&& nextNoise,
                            int usedLanes) noexcept
{
    mixVoiceInputsWithSines (frame, s, inc, inputGain, set, nextNoise, LibrarySines{usedLanes});
}

/** Whether the sub-block's settings take the library sine for an oscillator. */
inline bool takesSine (SineOf which, const VoiceFrameSettings& set) noexcept
{
    const auto isSine = [] (Wave shape)
    { return shape != Wave::Saw && shape != Wave::Square && shape != Wave::Triangle; };
    switch (which)
    {
    case SineOf::osc1:
        return isSine (set.wave1);
    case SineOf::osc1Up:
    case SineOf::osc1Down:
        return set.unison && isSine (set.wave1);
    case SineOf::osc2:
        return isSine (set.wave2);
    case SineOf::osc2Up:
    case SineOf::osc2Down:
        return set.unison && isSine (set.wave2);
    case SineOf::osc3:
        return set.osc3On && isSine (set.wave3);
    case SineOf::sub:
    default:
        return set.subOn;
    }
}

/** The phase of an oscillator in s. */
template <class L>
inline const L& phaseOf (const VoiceOscillators<L>& s, SineOf which) noexcept
{
    const L* const phases[numSineSources] = {&s.osc1Phase,   &s.osc1UpPhase,   &s.osc1DownPhase, &s.osc2Phase,
                                             &s.osc2UpPhase, &s.osc2DownPhase, &s.osc3Phase,     &s.subPhase};
    return *phases[(int) which];
}

/** Steps both envelopes (filter first) and the oscillators by one sample and mixes them into the ladder
    inputs. nextNoise() gives the noise source's next value; it is called only when the noise is on. */
template <class L, class Noise, class Sines>
inline VoiceFrame<L> voiceFrameWithSines (VoiceOscillators<L>& s, const PhaseIncrements<L>& inc, L inputGain,
                                          L amplitude, const VoiceFrameSettings& set, Noise&& nextNoise,
                                          const Sines& sines) noexcept
{
    VoiceFrame<L> frame;
    frame.weight = stepVoice (s, inc, amplitude, set);
    mixVoiceInputsWithSines (frame, s, inc, inputGain, set, nextNoise, sines);
    return frame;
}

/** The same with the library sine on the first usedLanes lanes. */
template <class L, class Noise>
inline VoiceFrame<L> voiceFrame (VoiceOscillators<L>& s, const PhaseIncrements<L>& inc, L inputGain,
                                 L amplitude, const VoiceFrameSettings& set, Noise&& nextNoise,
                                 int usedLanes) noexcept
{
    return voiceFrameWithSines (s, inc, inputGain, amplitude, set, nextNoise, LibrarySines{usedLanes});
}

/** A ladder channel's contribution to the mix. */
template <class L>
inline L voiceOutput (L weight, L filterOut, L outputGain) noexcept
{
    return weight * (filterOut * outputGain);
}
} // namespace lane
} // namespace morvel
