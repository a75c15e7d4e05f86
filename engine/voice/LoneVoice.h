#pragma once

#include "../simd/LaneIsa.h"
#include "../simd/LoneVoiceFrames.h"
#include "Voice.h"

#include <cstdint>

namespace morvel
{
/** Voice::render for a voice that sounds alone in its sub-block, the same samples bit for bit: its phases
    and envelopes run sample by sample, its oscillators a vector of consecutive samples at a time (frames is
    the scratch space), then its ladder, under unison both channels side by side in one vector. */
void renderLoneVoice (Voice& voice, float* left, float* right, const VoiceRenderContext& ctx,
                      uint32_t& noiseSeed, LaneIsa isa, LoneVoiceFrames& frames) noexcept;
} // namespace morvel
