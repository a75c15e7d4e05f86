#pragma once

#include "../SoftClip.h"
#include "LadderState.h"
#include "VoiceRenderContext.h"

/** Responses taken from the one ladder; any other index is treated as high-pass. */
enum class LadderMode : int
{
    LowPass24 = 0,
    LowPass12 = 1,
    BandPass = 2,
    HighPass = 3
};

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

/** One output sample of the ladder, run twice per sample (half-way point, then the sample itself). */
inline float processLadder (LadderState& s, float x, float g, float k, int mode) noexcept
{
    float t0 = 0.0f;
    const float passInputs[2] = {(x + s.lastInput) * 0.5f, x};
    for (float u : passInputs)
    {
        u = u - k * s.y4;
        t0 = softClip3 (u);
        s.y1 += g * (t0 - s.t1);
        s.t1 = softClip3 (s.y1);
        s.y2 += g * (s.t1 - s.t2);
        s.t2 = softClip3 (s.y2);
        s.y3 += g * (s.t2 - s.t3);
        s.t3 = softClip3 (s.y3);
        s.y4 += g * (s.t3 - s.t4);
        s.t4 = softClip3 (s.y4);
    }
    s.lastInput = x;

    switch (mode)
    {
    case 0:
        return s.y4;
    case 1:
        return s.y2;
    case 2:
        return (s.y2 - s.y4) * 2.0f;
    default:
        return t0 - 4.0f * s.y1 + 6.0f * s.y2 - 4.0f * s.y3 + s.y4;
    }
}
