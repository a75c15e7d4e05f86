/*
 * Renders one voice on plain floats, one sample at a time, and adds it to the left and right
 * buffers. Pitch, filter coefficients and gains are worked out once per call; the sample loop then
 * steps envelopes and phases, mixes the oscillators and runs the ladder. Phases and envelopes are
 * copied out of the voice before the loop and written back after it, while the ladder states
 * change in place.
 */
#include "Voice.h"

#include "../EngineRandom.h"
#include "LadderFilter.h"
#include "VoiceFrameKernel.h"
#include "VoiceSetup.h"

namespace morvel
{
using namespace voice_setup;

namespace
{
float toLane (float value) noexcept
{
    return value;
}
// A float holds whole numbers up to 2^24 exactly, so a stage survives the trip into the lanes and
// back through fromLane.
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

void Voice::render (float* left, float* right, const VoiceRenderContext& blockContext,
                    uint32_t& noiseSeed) noexcept
{
    VoiceRenderContext expressed;
    const auto& ctx = expressedContext (blockContext, expression, expressed);
    const auto& p = *ctx.params;
    const bool panned = expression.active && expression.panned;
    const float panLeft = panned ? expression.panLeft : 1.0f, panRight = panned ? expression.panRight : 1.0f;

    // Once per sub-block and before increments, which turns the glided frequency into phase steps.
    frequency = glideStep (frequency, targetFrequency, slideCoeff, ctx);

    const auto inc = increments (frequency, ctx.pitchRatio, tuningRatios (p), ctx.sampleRate);
    const auto settings = frameSettings (p, ctx);
    // Takes filterLevel as the previous sub-block left it; the envelope moves only in the loop
    // below, so the cutoff stays fixed for these samples.
    const LadderSetup filter = ladderSetup (ctx, filterLevel, accent, note);
    const float amplitude = amplitudeScale (accent, velocity, p.vel_sens, ctx.ampMod);
    const LadderResponse response = ladderResponse (p, ctx);

    auto state = oscillators();
    const auto nextNoise = [&noiseSeed] { return nextEngineRandom (noiseSeed); };
    const auto nextFrame = [&]
    { return lane::voiceFrame (state, inc, filter.inputGain, amplitude, settings, nextNoise, 1); };
    for (int i = 0; i < ctx.numSamples; ++i)
    {
        const auto frame = nextFrame();
        const float leftOut =
            lane::processLadder (filterLeft, frame.leftInput, filter.g, filter.k, response, i);
        // Without unison the right ladder does not run, and filterRight keeps its old state.
        const float rightOut = settings.unison ? lane::processLadder (filterRight, frame.rightInput, filter.g,
                                                                      filter.k, response, i)
                                               : leftOut;
        const float leftSample = lane::voiceOutput (frame.weight, leftOut, filter.outputGain);
        const float rightSample = lane::voiceOutput (frame.weight, rightOut, filter.outputGain);
        left[i] += panned ? leftSample * panLeft : leftSample;
        right[i] += panned ? rightSample * panRight : rightSample;
    }
    setOscillators (state);

    // Has to follow setOscillators: until then ampStage is still the stage from before the loop.
    if (ampStage == EnvStage::Idle)
        clearSoundState();
}
} // namespace morvel
