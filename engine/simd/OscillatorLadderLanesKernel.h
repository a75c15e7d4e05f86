#pragma once

// Included only by the per-instruction-set sources, each with its own lane type L. Nothing here may be an
// out-of-line function shared between those sources: each one is compiled with different target flags.

#include "../voice/LadderKernel.h"
#include "../voice/VoiceFrameKernel.h"
#include "LaneGroup.h"
#include "OscillatorLadderLanes.h"

namespace morvel
{
namespace oscillator_ladder_lanes_kernel
{
/** The library sines of a sub-block's phases, taken before its loop: a library call inside the loop
    would put the ladder's registers through memory on its dependency chain. */
template <class V>
struct SubBlockSines
{
    static constexpr int width = lane::Traits<V>::width;
    alignas (32) float row[lane::numSineSources][OscillatorLanes::maxSamples][OscillatorLanes::maxLanes];
    int sample = 0; ///< the sample the loop is at

    void take (const lane::VoiceOscillators<V>& start, const lane::PhaseIncrements<V>& increments,
               const VoiceFrameSettings& settings, int numSamples, int usedLanes) noexcept
    {
        bool any = false;
        bool takes[lane::numSineSources];
        for (int which = 0; which < lane::numSineSources; ++which)
            any = (takes[which] = lane::takesSine ((lane::SineOf) which, settings)) || any;
        if (!any)
            return;
        lane::VoiceOscillators<V> phases = start;
        for (int i = 0; i < numSamples; ++i)
        {
            lane::advancePhases (phases, increments, settings);
            for (int which = 0; which < lane::numSineSources; ++which)
                if (takes[which])
                    lane::Traits<V>::store (
                        row[which][i],
                        sine (twoPi * lane::phaseOf (phases, (lane::SineOf) which), usedLanes));
        }
    }

    V operator() (lane::SineOf which, const V&) const noexcept
    {
        return lane::Traits<V>::load (row[(int) which][sample]);
    }
};

/** Every lane, OscGroups vectors of voices and LadderGroups vectors of ladder channels, each set one lane
    group, the state of both held over the sub-block. Flattened: every kernel call inlined, the groups'
    vectors stay in registers instead of passing through memory at each call. */
template <class L, int OscGroups, int LadderGroups>
[[gnu::flatten]] inline void runGroups (OscillatorLanes& o, LadderLanes& l) noexcept
{
    using V = lane::LaneGroup<L, OscGroups>;
    using C = lane::LaneGroup<L, LadderGroups>;
    using Voices = lane::Traits<V>;
    using Channels = lane::Traits<C>;
    constexpr int width = lane::Traits<L>::width;

    lane::VoiceOscillators<V> voice;
    lane::PhaseIncrements<V> increments;
    lane::forEachOscillatorField (voice, o, [] (V& value, const float* row) { value = Voices::load (row); });
    lane::forEachIncrementField (increments, o,
                                 [] (V& value, const float* row) { value = Voices::load (row); });
    const V inputGain = Voices::load (o.inputGain), amplitude = Voices::load (o.amplitude);
    lane::LadderChannel<C> channel;
    lane::forEachLadderField (channel, l, [] (C& value, const float* row) { value = Channels::load (row); });
    const C g = Channels::load (l.g), k = Channels::load (l.k), outputGain = Channels::load (l.outputGain);

    const VoiceFrameSettings settings = o.settings; // copies the stores below cannot alias
    const LadderResponse response = l.response;
    const int rightOffset = o.numLanes;
    // Every voice lane used, the ladder's channels are the voice frames' own vectors: left, then right.
    constexpr bool sameVectors = LadderGroups == OscGroups;
    constexpr bool pairedVectors = LadderGroups == 2 * OscGroups;
    const bool inRegisters = (sameVectors && !settings.unison) ||
                             (pairedVectors && settings.unison && o.numLanes == OscGroups * width);

    SubBlockSines<V> sines;
    sines.take (voice, increments, settings, o.numSamples, o.numLanes);
    const auto frameAt = [&] (int i)
    {
        sines.sample = i;
        return lane::voiceFrameWithSines (
            voice, increments, inputGain, amplitude, settings, [&o, i] { return Voices::load (o.noise[i]); },
            sines);
    };
    // Each sample's frame is made during the ladder's step of the sample before (software pipelining):
    // it does not depend on the ladder, and fills the time its chain leaves idle.
    lane::VoiceFrame<V> frame = frameAt (0);
    for (int i = 0; i < o.numSamples; ++i)
    {
        C x, weight;
        if (inRegisters)
        {
            for (int v = 0; v < OscGroups; ++v)
            {
                x.part[v] = frame.leftInput.part[v];
                weight.part[v] = frame.weight.part[v];
                if constexpr (pairedVectors)
                {
                    x.part[OscGroups + v] = frame.rightInput.part[v];
                    weight.part[OscGroups + v] = frame.weight.part[v];
                }
            }
        }
        else
        {
            // Through the rows: the right channels after every left one, a group's padding lanes landing
            // where the next group's or the padding's go.
            Voices::store (l.input[i], frame.leftInput);
            Voices::store (l.weight[i], frame.weight);
            if (settings.unison)
            {
                Voices::storeUnaligned (l.input[i] + rightOffset, frame.rightInput);
                Voices::storeUnaligned (l.weight[i] + rightOffset, frame.weight);
            }
            x = Channels::load (l.input[i]);
            weight = Channels::load (l.weight[i]);
        }
        const C out = lane::processLadder (
            channel, x, g, k, response, i, [] (C value) { return lane::softClipSeldomLimited (value); },
            [&]
            {
                if (i + 1 < o.numSamples)
                    frame = frameAt (i + 1);
            });
        Channels::store (l.output[i], lane::voiceOutput (weight, out, outputGain));
    }

    lane::forEachOscillatorField (voice, o, [] (const V& value, float* row) { Voices::store (row, value); });
    lane::forEachLadderField (channel, l, [] (const C& value, float* row) { Channels::store (row, value); });
}

/** runGroups with LadderGroups from Ladder up to MaxLadder, chosen by the ladder's lanes. */
template <class L, int OscGroups, int Ladder, int MaxLadder>
inline void runWithLadderGroups (OscillatorLanes& o, LadderLanes& l, int ladderGroups) noexcept
{
    if constexpr (Ladder < MaxLadder)
        if (ladderGroups > Ladder)
            return runWithLadderGroups<L, OscGroups, Ladder + 1, MaxLadder> (o, l, ladderGroups);
    runGroups<L, OscGroups, Ladder> (o, l);
}

/** runGroups with OscGroups from Osc up to MaxOsc, chosen by the voices. */
template <class L, int Osc, int MaxOsc, int MaxLadder>
inline void runWithGroups (OscillatorLanes& o, LadderLanes& l, int oscGroups, int ladderGroups) noexcept
{
    if constexpr (Osc < MaxOsc)
        if (oscGroups > Osc)
            return runWithGroups<L, Osc + 1, MaxOsc, MaxLadder> (o, l, oscGroups, ladderGroups);
    runWithLadderGroups<L, Osc, 1, MaxLadder> (o, l, ladderGroups);
}

template <class L>
inline void run (OscillatorLanes& o, LadderLanes& l) noexcept
{
    constexpr int width = lane::Traits<L>::width;
    constexpr int maxOsc = OscillatorLanes::maxLanes / width;
    constexpr int maxLadder = LadderLanes::maxLanes / width;
    static_assert (maxOsc * width == OscillatorLanes::maxLanes && maxLadder * width == LadderLanes::maxLanes);
    if (o.numLanes <= 0)
        return;
    runWithGroups<L, 1, maxOsc, maxLadder> (o, l, (o.numLanes + width - 1) / width,
                                            (l.numLanes + width - 1) / width);
}
} // namespace oscillator_ladder_lanes_kernel
} // namespace morvel
