#include "Voice.h"

#include "../EngineRandom.h"
#include "LadderFilter.h"
#include "VoiceFrameKernel.h"
#include "VoiceSetup.h"

#if !MORVEL_PORTABLE
#include "../simd/LaneSse2.h"
#endif

namespace morvel
{
using namespace voice_setup;

namespace
{
float toLane (float value) noexcept
{
    return value;
}
float toLane (EnvStage stage) noexcept
{
    return (float) (int32_t) stage;
}
void fromLane (float& field, float value) noexcept
{
    field = value;
}
void fromLane (EnvStage& stage, float value) noexcept
{
    stage = (EnvStage) (int32_t) value;
}

#if !MORVEL_PORTABLE
/** The voice loop with both unison channels' ladders side by side in one vector (lane 0 left, lane 1
    right): each lane takes the one-channel ladder's operations, the two dependency chains run as one. */
template <class NextFrame>
void renderLaddersInOneVector (LadderState& leftState, LadderState& rightState, const LadderSetup& filter,
                               LadderMode mode, int numSamples, float* left, float* right,
                               NextFrame&& nextFrame) noexcept
{
    using lane::Sse2;
    const auto pair = [] (float l, float r)
    { return Sse2 (_mm_unpacklo_ps (_mm_set_ss (l), _mm_set_ss (r))); };
    const auto secondLane = [] (Sse2 value) { return _mm_cvtss_f32 (_mm_shuffle_ps (value.v, value.v, 1)); };
    lane::LadderChannel<Sse2> both;
    lane::forEachLadderField (both, leftState, rightState,
                              [&] (Sse2& value, float l, float r) { value = pair (l, r); });
    const Sse2 g (filter.g), k (filter.k), outputGain (filter.outputGain);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto frame = nextFrame();
        const Sse2 out = lane::voiceOutput (
            Sse2 (frame.weight),
            lane::processLadder (both, pair (frame.leftInput, frame.rightInput), g, k, mode), outputGain);
        left[i] += _mm_cvtss_f32 (out.v);
        right[i] += secondLane (out);
    }
    lane::forEachLadderField (leftState, rightState, both,
                              [&] (float& l, float& r, const Sse2& value)
                              {
                                  l = _mm_cvtss_f32 (value.v);
                                  r = secondLane (value);
                              });
}
#endif
} // namespace

lane::VoiceOscillators<float> Voice::oscillators() const noexcept
{
    lane::VoiceOscillators<float> state;
    lane::forEachOscillatorField (state, *this,
                                  [] (float& value, const auto& field) { value = toLane (field); });
    return state;
}

void Voice::setOscillators (const lane::VoiceOscillators<float>& state) noexcept
{
    lane::forEachOscillatorField (*this, state, [] (auto& field, float value) { fromLane (field, value); });
}

void Voice::clearSoundState() noexcept
{
    active = keyDown = sustained = false;
    ampStage = filterStage = EnvStage::Idle;
    ampLevel = filterLevel = 0.0f;
    filterLeft = {};
    filterRight = {};
}

void Voice::render (float* left, float* right, const VoiceRenderContext& ctx, uint32_t& noiseSeed,
                    bool unisonInOneVector) noexcept
{
    const auto& p = *ctx.params;

    frequency = glideStep (frequency, targetFrequency, slideCoeff, ctx.glideCoeff);

    const auto inc = increments (frequency, ctx.pitchRatio, tuningRatios (p), ctx.sampleRate);
    const auto settings = frameSettings (p, ctx);
    const LadderSetup filter = ladderSetup (ctx, filterLevel, accent, note);
    const float amplitude = amplitudeScale (accent, velocity, p.vel_sens, ctx.ampMod);
    const auto mode = static_cast<LadderMode> (p.filter_mode);

    auto state = oscillators();
    const auto nextNoise = [&noiseSeed] { return nextEngineRandom (noiseSeed); };
    const auto nextFrame = [&]
    { return lane::voiceFrame (state, inc, filter.inputGain, amplitude, settings, nextNoise, 1); };
    bool rendered = false;
#if !MORVEL_PORTABLE
    if (unisonInOneVector && settings.unison)
    {
        renderLaddersInOneVector (filterLeft, filterRight, filter, mode, ctx.numSamples, left, right,
                                  nextFrame);
        rendered = true;
    }
#else
    (void) unisonInOneVector;
#endif
    if (!rendered)
    {
        for (int i = 0; i < ctx.numSamples; ++i)
        {
            const auto frame = nextFrame();
            const float leftOut = lane::processLadder (filterLeft, frame.leftInput, filter.g, filter.k, mode);
            const float rightOut = settings.unison ? lane::processLadder (filterRight, frame.rightInput,
                                                                          filter.g, filter.k, mode)
                                                   : leftOut;
            left[i] += lane::voiceOutput (frame.weight, leftOut, filter.outputGain);
            right[i] += lane::voiceOutput (frame.weight, rightOut, filter.outputGain);
        }
    }
    setOscillators (state);

    if (ampStage == EnvStage::Idle)
        clearSoundState();
}
} // namespace morvel
