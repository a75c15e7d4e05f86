/*
 * Renders one voice over a sub-block and adds it to the left and right mix. The work runs in
 * chunks of at most LoneVoiceFrames::maxSamples: a scalar loop steps envelopes and phases and
 * records them per sample, processLoneVoiceFrames then works on those frames, and a ladder loop
 * filters the resulting inputs and weights them. Oscillator and ladder state lives in local copies
 * during the loop and is written back to the voice once, after the last chunk.
 */
#include "LoneVoice.h"

#include "../EngineRandom.h"
#include "LadderFilter.h"
#include "VoiceFrameKernel.h"
#include "VoiceSetup.h"

#include <algorithm>

#if !MORVEL_PORTABLE
#include "../simd/LaneSse2.h"
#endif

namespace morvel
{
using namespace voice_setup;

namespace
{
/** The mix of a sub-block's ladder: its inputs and weights per sample, what the ladder runs on. */
struct LadderFeed
{
    // Envelope level times amplitude, applied to the ladder's output and not to its input.
    const float* weight;
    const float* leftInput;
    // Read only by the unison loops; without unison both sides take the left input's ladder.
    const float* rightInput;
};

// One ladder serves both sides, so its output is added equally to left and right.
void renderLadder (LadderState& state, const LadderSetup& filter, const LadderResponse& response,
                   int numSamples, const LadderFeed& feed, float* left, float* right) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float out = lane::processLadder (state, feed.leftInput[i], filter.g, filter.k, response, i);
        left[i] += lane::voiceOutput (feed.weight[i], out, filter.outputGain);
        right[i] += lane::voiceOutput (feed.weight[i], out, filter.outputGain);
    }
}

// Each side keeps its own ladder state and input, while weight, coefficients and response are
// common to both.
void renderUnisonLadders (LadderState& leftState, LadderState& rightState, const LadderSetup& filter,
                          const LadderResponse& response, int numSamples, const LadderFeed& feed, float* left,
                          float* right) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float leftOut =
            lane::processLadder (leftState, feed.leftInput[i], filter.g, filter.k, response, i);
        const float rightOut =
            lane::processLadder (rightState, feed.rightInput[i], filter.g, filter.k, response, i);
        left[i] += lane::voiceOutput (feed.weight[i], leftOut, filter.outputGain);
        right[i] += lane::voiceOutput (feed.weight[i], rightOut, filter.outputGain);
    }
}

#if !MORVEL_PORTABLE
/** Both unison channels' ladders side by side in one vector (lane 0 left, lane 1 right): each lane takes
    the one-channel ladder's operations, the two dependency chains run as one. */
void renderUnisonLaddersInOneVector (LadderState& leftState, LadderState& rightState,
                                     const LadderSetup& filter, const LadderResponse& response,
                                     int numSamples, const LadderFeed& feed, float* left,
                                     float* right) noexcept
{
    using lane::Sse2;
    // Gives lanes l, r, 0, 0.
    const auto pair = [] (float l, float r)
    { return Sse2 (_mm_unpacklo_ps (_mm_set_ss (l), _mm_set_ss (r))); };
    // Moves lane 1 down to lane 0, the only lane _mm_cvtss_f32 reads.
    const auto secondLane = [] (Sse2 value) { return _mm_cvtss_f32 (_mm_shuffle_ps (value.v, value.v, 1)); };
    lane::LadderChannel<Sse2> both;
    lane::forEachLadderField (both, leftState, rightState,
                              [&] (Sse2& value, float l, float r) { value = pair (l, r); });
    const Sse2 g (filter.g), k (filter.k), outputGain (filter.outputGain);
    for (int i = 0; i < numSamples; ++i)
    {
        // The scalar loops clip with softClip, so a change to the saturation curve has to reach
        // this clip too.
        const Sse2 out = lane::voiceOutput (
            Sse2 (feed.weight[i]),
            lane::processLadder (both, pair (feed.leftInput[i], feed.rightInput[i]), g, k, response, i,
                                 [] (Sse2 value) { return lane::softClipSeldomLimited (value); }),
            outputGain);
        left[i] += _mm_cvtss_f32 (out.v);
        right[i] += secondLane (out);
    }
    // Unpacks every field, so the next chunk or sub-block can go on from the scalar states by any
    // of the loops.
    lane::forEachLadderField (leftState, rightState, both,
                              [&] (float& l, float& r, const Sse2& value)
                              {
                                  l = _mm_cvtss_f32 (value.v);
                                  r = secondLane (value);
                              });
}
#endif
} // namespace

void renderLoneVoice (Voice& voice, float* left, float* right, const VoiceRenderContext& ctx,
                      uint32_t& noiseSeed, LaneIsa isa, const LoneVoiceSetup& setup,
                      LoneVoiceFrames& frames) noexcept
{
    const auto& p = *ctx.params;

    // The set-up of Voice::render, its powers remembered.
    voice.frequency = glideStep (voice.frequency, voice.targetFrequency, voice.slideCoeff, ctx);
    // Taken after the glide step, so the whole sub-block runs at the new frequency.
    const auto inc = increments (voice.frequency, ctx.pitchRatio, setup.ratios, ctx.sampleRate);
    const auto settings = frameSettings (p, ctx);
    // Reads the filter envelope as it stands before the loop steps it; cutoff and gains then stay
    // fixed for the sub-block.
    const LadderSetup filter =
        ladderSetup (ctx, voice.filterLevel, voice.accent, voice.note, setup.feedback, setup.exponentials);
    const float amplitude = amplitudeScale (voice.accent, voice.velocity, p.vel_sens, ctx.ampMod);
    const LadderResponse response = ladderResponse (p, ctx);

    frames.settings = settings;
    frames.increments = inc;
    frames.inputGain = filter.inputGain;
    auto state = voice.oscillators();
    // Local copies: the stores into the mix cannot alias them.
    LadderState leftLadder = voice.filterLeft, rightLadder = voice.filterRight;
    alignas (32) float weight[LoneVoiceFrames::maxSamples];
    // Holds pointers only, so one feed serves every chunk as the arrays behind it are refilled.
    const LadderFeed feed{weight, frames.leftInput, frames.rightInput};

    for (int done = 0; done < ctx.numSamples; done += LoneVoiceFrames::maxSamples)
    {
        // The last chunk may be shorter: if maxSamples were 64, 100 samples would run as 64 and
        // then 36.
        const int n = std::min (ctx.numSamples - done, LoneVoiceFrames::maxSamples);
        // Both envelopes held at their sustain levels stay there, each step giving the sustain level.
        const bool held =
            state.ampStage == (float) EnvStage::Sustain && state.filterStage == (float) EnvStage::Sustain &&
            state.ampLevel == settings.ampSustain && state.filterLevel == settings.filterSustain;
        // For example, a sustain of 0.5 and an amplitude of 0.8 weight each sample by 0.4.
        const float heldWeight = settings.ampSustain * amplitude;
        for (int i = 0; i < n; ++i)
        {
            if (held)
            {
                weight[i] = heldWeight;
                lane::advancePhases (state, inc, settings);
            }
            else
            {
                weight[i] = lane::stepVoice (state, inc, amplitude, settings);
            }
            // Recorded after the step, so entry i holds the phases already advanced for sample i.
            frames.osc1Phase[i] = state.osc1Phase;
            frames.osc2Phase[i] = state.osc2Phase;
            frames.osc3Phase[i] = state.osc3Phase;
            frames.subPhase[i] = state.subPhase;
            // Without unison these arrays keep whatever they held before.
            if (settings.unison)
            {
                frames.osc1UpPhase[i] = state.osc1UpPhase;
                frames.osc1DownPhase[i] = state.osc1DownPhase;
                frames.osc2UpPhase[i] = state.osc2UpPhase;
                frames.osc2DownPhase[i] = state.osc2DownPhase;
            }
            // One draw per sample in sample order, so the chunk length does not alter the
            // sequence; with noise off the seed stays put.
            if (settings.noiseOn)
                frames.noise[i] = nextEngineRandom (noiseSeed);
        }
        // The == test treats -0 and 0 as equal; assigning leaves the exact sustain bits, as an
        // envelope step would.
        if (held)
        {
            state.ampLevel = settings.ampSustain;
            state.filterLevel = settings.filterSustain;
        }
        // The count has to be set before the call, and the call has to precede the ladder loops,
        // which read the frames' inputs.
        frames.numSamples = n;
        processLoneVoiceFrames (frames, isa);

        float* const l = left + done;
        float* const r = right + done;
        // Without unison only the left ladder is stepped. response.from (done) shifts a running
        // fade along with the mix pointers, so sample 0 of a chunk starting at 64 reads
        // fadeIn[64].
        if (!settings.unison)
            renderLadder (leftLadder, filter, response.from (done), n, feed, l, r);
#if !MORVEL_PORTABLE
        else if (isa != LaneIsa::Float)
            renderUnisonLaddersInOneVector (leftLadder, rightLadder, filter, response.from (done), n, feed, l,
                                            r);
#endif
        else
            renderUnisonLadders (leftLadder, rightLadder, filter, response.from (done), n, feed, l, r);
    }

    voice.setOscillators (state);
    voice.filterLeft = leftLadder;
    voice.filterRight = rightLadder;
    // Checked after the write-back, so that it sees the stage this sub-block ended in and nothing
    // stored above overwrites the cleared state.
    if (voice.ampStage == EnvStage::Idle)
        voice.clearSoundState();
}
} // namespace morvel
