#pragma once

// Included only by the per-instruction-set sources, each with its own lane type L. Nothing here may be an
// out-of-line function shared between those sources: each one is compiled with different target flags.

#include "../voice/LadderKernel.h"
#include "../voice/VoiceFrameKernel.h"
#include "OscillatorLadderLanes.h"

namespace morvel
{
namespace oscillator_ladder_lanes_kernel
{
/** Every lane, OscGroups vectors of voices and LadderGroups vectors of ladder channels, the state of both
    held in registers over the sub-block. */
template <class L, int OscGroups, int LadderGroups>
inline void runGroups (OscillatorLanes& o, LadderLanes& l) noexcept
{
    using Lanes = lane::Traits<L>;
    constexpr int width = Lanes::width;
    const auto rowOf = [] (int first)
    { return [first] (L& value, const float* row) { value = Lanes::load (row + first); }; };

    lane::VoiceOscillators<L> voice[OscGroups];
    lane::PhaseIncrements<L> increments[OscGroups];
    L inputGain[OscGroups], amplitude[OscGroups];
    int usedLanes[OscGroups];
    for (int v = 0; v < OscGroups; ++v)
    {
        const int first = v * width;
        lane::forEachOscillatorField (voice[v], o, rowOf (first));
        lane::forEachIncrementField (increments[v], o, rowOf (first));
        inputGain[v] = Lanes::load (o.inputGain + first);
        amplitude[v] = Lanes::load (o.amplitude + first);
        usedLanes[v] = o.numLanes - first;
    }
    lane::LadderChannel<L> channel[LadderGroups];
    L g[LadderGroups], k[LadderGroups], outputGain[LadderGroups];
    for (int j = 0; j < LadderGroups; ++j)
    {
        const int first = j * width;
        lane::forEachLadderField (channel[j], l, rowOf (first));
        g[j] = Lanes::load (l.g + first);
        k[j] = Lanes::load (l.k + first);
        outputGain[j] = Lanes::load (l.outputGain + first);
    }

    const VoiceFrameSettings settings = o.settings; // copies the stores below cannot alias
    const LadderResponse response = l.response;
    const int rightOffset = o.numLanes;
    for (int i = 0; i < o.numSamples; ++i)
    {
        lane::VoiceFrame<L> frame[OscGroups];
        for (int v = 0; v < OscGroups; ++v)
        {
            const int first = v * width;
            frame[v] = lane::voiceFrame (
                voice[v], increments[v], inputGain[v], amplitude[v], settings,
                [&o, i, first] { return Lanes::load (&o.noise[i][first]); }, usedLanes[v]);
            Lanes::store (&l.input[i][first], frame[v].leftInput);
            Lanes::store (&l.weight[i][first], frame[v].weight);
        }
        // The right channels after every left one: a group's padding lanes land where they go.
        if (settings.unison)
            for (int v = 0; v < OscGroups; ++v)
            {
                const int first = rightOffset + v * width;
                Lanes::storeUnaligned (&l.input[i][first], frame[v].rightInput);
                Lanes::storeUnaligned (&l.weight[i][first], frame[v].weight);
            }
        for (int j = 0; j < LadderGroups; ++j)
        {
            const int first = j * width;
            const L out =
                lane::processLadder (channel[j], Lanes::load (&l.input[i][first]), g[j], k[j], response, i);
            Lanes::store (&l.output[i][first],
                          lane::voiceOutput (Lanes::load (&l.weight[i][first]), out, outputGain[j]));
        }
    }

    for (int v = 0; v < OscGroups; ++v)
    {
        const int first = v * width;
        lane::forEachOscillatorField (
            voice[v], o, [first] (const L& value, float* row) { Lanes::store (row + first, value); });
    }
    for (int j = 0; j < LadderGroups; ++j)
    {
        const int first = j * width;
        lane::forEachLadderField (
            channel[j], l, [first] (const L& value, float* row) { Lanes::store (row + first, value); });
    }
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
