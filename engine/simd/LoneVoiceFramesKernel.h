#pragma once

// Included only by the per-instruction-set sources, each with its own lane type L. Nothing here may be an
// out-of-line function shared between those sources: each one is compiled with different target flags.

#include "../voice/VoiceFrameKernel.h"
#include "LoneVoiceFrames.h"

namespace morvel
{
namespace lone_voice_frames_kernel
{
template <class L>
inline void run (LoneVoiceFrames& f) noexcept
{
    using Lanes = lane::Traits<L>;
    constexpr int width = Lanes::width;
    static_assert (LoneVoiceFrames::maxSamples % width == 0);
    lane::PhaseIncrements<L> increments;
    lane::forEachIncrementField (increments, f.increments,
                                 [] (L& value, float scalar) { value = L (scalar); });
    const L inputGain (f.inputGain);
    const VoiceFrameSettings settings = f.settings; // a copy the stores below cannot alias

    for (int first = 0; first < f.numSamples; first += width)
    {
        const int usedLanes = f.numSamples - first < width ? f.numSamples - first : width;
        lane::VoiceOscillators<L> phases;
        phases.osc1Phase = Lanes::load (f.osc1Phase + first);
        phases.osc1UpPhase = Lanes::load (f.osc1UpPhase + first);
        phases.osc1DownPhase = Lanes::load (f.osc1DownPhase + first);
        phases.osc2Phase = Lanes::load (f.osc2Phase + first);
        phases.osc2UpPhase = Lanes::load (f.osc2UpPhase + first);
        phases.osc2DownPhase = Lanes::load (f.osc2DownPhase + first);
        phases.osc3Phase = Lanes::load (f.osc3Phase + first);
        phases.subPhase = Lanes::load (f.subPhase + first);
        lane::VoiceFrame<L> frame;
        lane::mixVoiceInputs (
            frame, phases, increments, inputGain, settings,
            [&f, first] { return Lanes::load (f.noise + first); }, usedLanes);
        Lanes::store (f.leftInput + first, frame.leftInput);
        if (settings.unison)
            Lanes::store (f.rightInput + first, frame.rightInput);
    }
}
} // namespace lone_voice_frames_kernel
} // namespace morvel
