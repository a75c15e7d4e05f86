#pragma once

#include "../BitwiseMemo.h"
#include "LadderKernel.h"
#include "LadderState.h"
#include "VoiceRenderContext.h"

namespace morvel
{
/** What the ladder needs for one voice sub-block. */
struct LadderSetup
{
    float cutoffHz = 20.0f;  ///< after the rate-dependent upper limit and the 20 Hz floor
    float g = 0.0f;          ///< one-pole stage coefficient at twice the sample rate
    float k = 0.0f;          ///< resonance feedback from the fourth stage
    float inputGain = 1.0f;  ///< rises with resonance and drive
    float outputGain = 1.0f; ///< falls with drive
};

/** Upper cutoff limit at a sample rate: 0.42 x rate, at most 19 kHz. */
float ladderCutoffLimit (float sampleRate) noexcept;

/** Resonance feedback k of a sub-block: the smoothed resonance, the LFO offset and the accent lift. */
float ladderFeedback (const VoiceRenderContext& ctx, bool accent) noexcept;

/** Cutoff (envelope, key tracking, LFO, accent), resonance and drive laws of one voice sub-block. */
LadderSetup ladderSetup (const VoiceRenderContext& ctx, float filterEnvelopeLevel, bool accent,
                         int note) noexcept;

/** The same with the feedback already known (it is common to every voice of a sub-block with the same
    accent). */
LadderSetup ladderSetup (const VoiceRenderContext& ctx, float filterEnvelopeLevel, bool accent, int note,
                         float feedback) noexcept;

/** A voice's last two set-up exponentials (the cutoff's power of two and the stage coefficient's exp) with
    their arguments: a held note whose filter has settled repeats them. */
struct LadderExponentials
{
    BitwiseMemo<1, float> power, exponential;
};

/** The same, its exponentials remembered in cache (the same bits as computing them). */
LadderSetup ladderSetup (const VoiceRenderContext& ctx, float filterEnvelopeLevel, bool accent, int note,
                         float feedback, LadderExponentials& cache) noexcept;

/** One output sample of the ladder (0 LP24, 1 LP12, 2 BP, anything else HP). */
inline float processLadder (LadderState& s, float x, float g, float k, int mode) noexcept
{
    return lane::processLadder (s, x, g, k, static_cast<LadderMode> (mode));
}
} // namespace morvel
