/*
 * Works out the ladder's per-sub-block constants, so that processLadder needs just multiplies,
 * adds and its clip for each sample. The public ladderSetup overloads end in makeLadderSetup,
 * which differs between them in how 2^x and e^x are obtained, directly or through a voice's cache.
 * Feedback is computed apart from the rest because it depends on the accent but not on the note or
 * envelope.
 */
#include "LadderFilter.h"

#include "../MathConstants.h"

#include <algorithm>
#include <cmath>

namespace morvel
{
float ladderCutoffLimit (float sampleRate) noexcept
{
    // The 19 kHz cap takes over above about 45.2 kHz: 44100 Hz gives 18522, 48000 Hz gives 19000.
    const float upper = 0.42f * sampleRate;
    return upper < 19000.0f ? upper : 19000.0f;
}

float ladderFeedback (const VoiceRenderContext& ctx, bool accent) noexcept
{
    float r = ctx.resonance + ctx.resonanceMod + (accent ? 0.06f : 0.0f);
    r = std::clamp (r, 0.0f, 1.0f);
    // Keeps k at about 3.96, just under the 4 at which a linear four-pole ladder oscillates by
    // itself.
    r = std::min (r, 0.985f);
    return (1.0f - std::pow (1.0f - r, 2.2f)) * 3.96f;
}

LadderSetup ladderSetup (const VoiceRenderContext& ctx, float filterEnvelopeLevel, bool accent,
                         int note) noexcept
{
    return ladderSetup (ctx, filterEnvelopeLevel, accent, note, ladderFeedback (ctx, accent));
}

namespace
{
/** ladderSetup with its two exponentials given: power (x) = 2^x, exponential (x) = e^x. */
template <class Power, class Exponential>
LadderSetup makeLadderSetup (const VoiceRenderContext& ctx, float filterEnvelopeLevel, bool accent, int note,
                             float feedback, Power&& power, Exponential&& exponential) noexcept
{
    const auto& p = *ctx.params;
    const float sr = ctx.sampleRate;
    LadderSetup setup;

    // With env_amt 0.5, the envelope at 1 and an accent, the first term is 0.5 * 5 * 1.6 = 4
    // octaves; note 72 at full key tracking adds one more.
    const float octaves = p.env_amt * filterEnvelopeLevel * 5.0f * (accent ? 1.6f : 1.0f) +
                          (float) (note - 60) * p.key_track / 12.0f + ctx.cutoffModOctaves;
    float fc = ctx.cutoff * power (octaves);
    fc = std::min (fc, ladderCutoffLimit (sr));
    fc = std::max (fc, 20.0f);
    setup.cutoffHz = fc;
    // Twice the rate, because processLadder runs its four stages twice per output sample.
    setup.g = 1.0f - exponential (-twoPi * fc / (2.0f * sr));

    setup.k = feedback;

    const float drive = p.filter_drive * 3.0f + 1.0f;
    // Feedback lowers the low-pass level, so the input rises with k to make up part of it.
    setup.inputGain = (setup.k * 0.35f + 1.0f) * drive;
    // Gives back part of the drive's gain: full drive multiplies the input by 4 and the output by
    // 1 / 2.35, about 0.43.
    setup.outputGain = 1.0f / ((drive - 1.0f) * 0.45f + 1.0f);
    return setup;
}
} // namespace

LadderSetup ladderSetup (const VoiceRenderContext& ctx, float filterEnvelopeLevel, bool accent, int note,
                         float feedback) noexcept
{
    return makeLadderSetup (
        ctx, filterEnvelopeLevel, accent, note, feedback, [] (float x) { return std::pow (2.0f, x); },
        [] (float x) { return std::exp (x); });
}

LadderSetup ladderSetup (const VoiceRenderContext& ctx, float filterEnvelopeLevel, bool accent, int note,
                         float feedback, LadderExponentials& cache) noexcept
{
    return makeLadderSetup (
        ctx, filterEnvelopeLevel, accent, note, feedback,
        [&cache] (float x) { return cache.power.get ({x}, [x] { return std::pow (2.0f, x); }); },
        [&cache] (float x) { return cache.exponential.get ({x}, [x] { return std::exp (x); }); });
}
} // namespace morvel
