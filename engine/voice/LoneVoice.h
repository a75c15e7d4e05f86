#pragma once

#include "../simd/LaneIsa.h"
#include "../simd/LoneVoiceFrames.h"
#include "LadderFilter.h"
#include "Voice.h"
#include "VoiceSetup.h"

#include <cstdint>

namespace morvel
{
/** What a lone voice's set-up takes from the lanes: the shared powers and its remembered exponentials. */
struct LoneVoiceSetup
{
    voice_setup::TuningRatios ratios;
    float feedback; ///< ladderFeedback for the voice's accent
    LadderExponentials& exponentials;
};

/** Voice::render for a voice that sounds alone in its sub-block, the same samples bit for bit: its phases
    and envelopes run sample by sample, its oscillators a vector of consecutive samples at a time (frames is
    the scratch space), then its ladder, under unison both channels side by side in one vector. */
void renderLoneVoice (Voice& voice, float* left, float* right, const VoiceRenderContext& ctx,
                      uint32_t& noiseSeed, LaneIsa isa, const LoneVoiceSetup& setup,
                      LoneVoiceFrames& frames) noexcept;
} // namespace morvel
