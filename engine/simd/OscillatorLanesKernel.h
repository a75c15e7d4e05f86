#pragma once

// Included only by the per-instruction-set sources, each with its own lane type L. Nothing here may be an
// out-of-line function shared between those sources: each one is compiled with different target flags.

#include "../voice/VoiceFrameKernel.h"
#include "OscillatorLanes.h"

namespace morvel
{
namespace oscillator_lanes_kernel
{
/** The lanes of one vector, first lane firstLane, over the whole sub-block. */
template <class L>
inline void runGroup (OscillatorLanes& l, int firstLane) noexcept
{
    using Lanes = lane::Traits<L>;
    const int usedLanes = l.numLanes - firstLane;
    const auto fromRow = [firstLane] (L& value, const float* row) { value = Lanes::load (row + firstLane); };
    lane::VoiceOscillators<L> state;
    lane::PhaseIncrements<L> increments;
    lane::forEachOscillatorField (state, l, fromRow);
    lane::forEachIncrementField (increments, l, fromRow);
    const L inputGain = Lanes::load (l.inputGain + firstLane),
            amplitude = Lanes::load (l.amplitude + firstLane);
    const VoiceFrameSettings settings = l.settings; // a copy the stores below cannot alias

    for (int i = 0; i < l.numSamples; ++i)
    {
        const auto frame = lane::voiceFrame (
            state, increments, inputGain, amplitude, settings,
            [&l, i, firstLane] { return Lanes::load (&l.noise[i][firstLane]); }, usedLanes);
        Lanes::store (&l.weight[i][firstLane], frame.weight);
        Lanes::store (&l.leftInput[i][firstLane], frame.leftInput);
        if (settings.unison)
            Lanes::store (&l.rightInput[i][firstLane], frame.rightInput);
    }

    lane::forEachOscillatorField (
        state, l, [firstLane] (const L& value, float* row) { Lanes::store (row + firstLane, value); });
}

template <class L>
inline void run (OscillatorLanes& lanes) noexcept
{
    for (int lane = 0; lane < lanes.numLanes; lane += lane::Traits<L>::width)
        runGroup<L> (lanes, lane);
}
} // namespace oscillator_lanes_kernel
} // namespace morvel
