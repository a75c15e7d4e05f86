/*
 * Renders a sub-block of several voices at once, each voice in its own lane, and mixes them into
 * the left and right buffers. A single unpanned voice goes to renderLoneVoice instead. Otherwise
 * the active voices are packed into plans, prepareVoice writes their set-up and state into the
 * lanes, and the oscillator kernels feed the ladder kernels. The new state then goes back to the
 * voices before the ladder outputs are summed. A plan's voice and lanes must be set before
 * prepareVoice, which reads them.
 */
#include "VoiceLanes.h"

#include "../EngineRandom.h"
#include "LadderFilter.h"
#include "LoneVoice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace morvel
{
using namespace voice_setup;

void VoiceLanes::render (Voice* voices, int numVoices, float* left, float* right,
                         const VoiceRenderContext& ctx, uint32_t& noiseSeed) noexcept
{
    int numActive = 0;
    int onlyVoice = 0;
    for (int v = 0; v < numVoices; ++v)
        if (voices[v].active)
        {
            ++numActive;
            // Ends up as the last active index, so it names the lone voice only when numActive is
            // 1.
            onlyVoice = v;
        }
    if (numActive == 0)
        return;

    // The same powers the voice render takes, once per sub-block instead of once per voice.
    const SharedSetup shared = sharedSetup (ctx);
    // One scratch context serves the voices in turn: each voice's set-up is finished before the
    // next expressedContext call overwrites it.
    VoiceRenderContext expressed;
    // A panned voice is added with its own left and right gains, which only the lanes' mix applies.
    if (numActive == 1 && !(voices[onlyVoice].expression.active && voices[onlyVoice].expression.panned))
    {
        // A lone voice fills one lane of the voice layout: its samples fill the lanes instead.
        Voice& voice = voices[onlyVoice];
        const LoneVoiceSetup setup{shared.ratios, voice.accent ? shared.accentFeedback : shared.feedback,
                                   exponentials[onlyVoice % maxVoices]};
        renderLoneVoice (voice, left, right, expressedContext (ctx, voice.expression, expressed), noiseSeed,
                         isa, setup, loneVoiceFrames);
        return;
    }

    const auto& p = *ctx.params;
    const int n = ctx.numSamples;

    int numPlans = 0;
    int voiceIndex[maxVoices]{};
    for (int v = 0; v < numVoices && numPlans < maxVoices; ++v)
        if (voices[v].active)
        {
            // Plans are packed but the exponentials stay with the voice: with voices 2 and 5
            // active, plans 0 and 1 use exponentials 2 and 5.
            voiceIndex[numPlans] = v;
            plans[numPlans++].voice = &voices[v];
        }

    // Left channels in lanes 0.., right channels (under unison) right after them.
    for (int i = 0; i < numPlans; ++i)
    {
        plans[i].leftLane = i;
        // Three voices under unison take lanes 0 to 2 for left and 3 to 5 for right; without
        // unison both sides name the same lane.
        plans[i].rightLane = shared.unison ? numPlans + i : i;
    }

    auto& osc = oscillators;
    osc.numLanes = numPlans;
    osc.numSamples = n;
    osc.settings = frameSettings (p, ctx);

    ladder.numLanes = shared.unison ? 2 * numPlans : numPlans;
    ladder.numSamples = n;
    ladder.response = ladderResponse (p, ctx);
    // Plan order fixes who gets which noise: with two voices and 16 samples, the first takes draws
    // 1 to 16 and the second 17 to 32, as if they were rendered one by one.
    for (int i = 0; i < numPlans; ++i)
    {
        prepareVoice (i, shared, expressedContext (ctx, plans[i].voice->expression, expressed),
                      exponentials[voiceIndex[i] % maxVoices]);
        // The voices draw from the shared generator one after the other, each its whole sub-block.
        if (osc.settings.noiseOn)
            for (int s = 0; s < n; ++s)
                osc.noise[s][i] = nextEngineRandom (noiseSeed);
    }
    osc.clearPadding();

    if (isa == LaneIsa::Float)
    {
        processOscillatorLanesFloat (osc);
        // Whole rows of voice lanes, a fixed size the compiler copies in a few moves; what lands beyond the
        // used ladder lanes is cleared as padding below.
        constexpr auto rowBytes = sizeof (float) * (size_t) OscillatorLanes::maxLanes;
        for (int s = 0; s < n; ++s)
        {
            std::memcpy (ladder.input[s], osc.leftInput[s], rowBytes);
            std::memcpy (ladder.weight[s], osc.weight[s], rowBytes);
            if (shared.unison)
            {
                // Must come after the left copy, whose full row also writes over the lanes from
                // numPlans on. In the other order the right inputs would be lost. Both channels of
                // a voice share its weight.
                std::memcpy (ladder.input[s] + numPlans, osc.rightInput[s], rowBytes);
                std::memcpy (ladder.weight[s] + numPlans, osc.weight[s], rowBytes);
            }
        }
        // Only after the copies, since they write past numLanes.
        ladder.clearPadding();
        processLadderLanesFloat (ladder);
    }
    else
    {
        // One call runs both oscillators and ladder here, so the padding is cleared up front.
        ladder.clearPadding();
        processOscillatorLadderLanes (osc, ladder, isa);
    }

    for (int i = 0; i < numPlans; ++i)
    {
        const auto& plan = plans[i];
        Voice& voice = *plan.voice;
        ladder.store (plan.leftLane, voice.filterLeft);
        if (shared.unison)
            ladder.store (plan.rightLane, voice.filterRight);

        lane::VoiceOscillators<float> state;
        lane::forEachOscillatorField (state, osc, [i] (float& value, const float* row) { value = row[i]; });
        voice.setOscillators (state);

        // The voice's last samples are already in ladder.output, so clearing its state here does
        // not cut them from the mix below.
        if (voice.ampStage == EnvStage::Idle)
            voice.clearSoundState();
    }

    // Each sample's voices are added in index order, as the voices' own renders add them.
    const int rightOffset = shared.unison ? numPlans : 0;
    float panLeft[maxVoices], panRight[maxVoices];
    bool anyPanned = false;
    for (int i = 0; i < numPlans; ++i)
    {
        // clearSoundState leaves the expression alone, so a voice that has just ended is still
        // panned.
        const auto& e = plans[i].voice->expression;
        const bool panned = e.active && e.panned;
        anyPanned = anyPanned || panned;
        // A gain of 1 leaves a sample unchanged, so unpanned voices sound the same in either
        // mixing loop.
        panLeft[i] = panned ? e.panLeft : 1.0f;
        panRight[i] = panned ? e.panRight : 1.0f;
    }
    if (anyPanned)
    {
        for (int s = 0; s < n; ++s)
        {
            // Starts from the buffer's value: float sums round by order, so totalling the voices
            // first could give other bits.
            float sumLeft = left[s], sumRight = right[s];
            const float* contribution = ladder.output[s];
            for (int i = 0; i < numPlans; ++i)
            {
                sumLeft += contribution[i] * panLeft[i];
                sumRight += contribution[rightOffset + i] * panRight[i];
            }
            left[s] = sumLeft;
            right[s] = sumRight;
        }
        return;
    }
    for (int s = 0; s < n; ++s)
    {
        float sumLeft = left[s], sumRight = right[s];
        const float* contribution = ladder.output[s];
        for (int i = 0; i < numPlans; ++i)
        {
            sumLeft += contribution[i];
            // Without unison rightOffset is 0 and both sides add the same ladder output.
            sumRight += contribution[rightOffset + i];
        }
        left[s] = sumLeft;
        right[s] = sumRight;
    }
}

// Works from the context without any note's expression. That suits every voice, because
// expressedContext changes only pitch ratio, cutoff offset and amplitude, and none of these is in
// the keys below.
VoiceLanes::SharedSetup VoiceLanes::sharedSetup (const VoiceRenderContext& ctx) noexcept
{
    const auto& p = *ctx.params;
    SharedSetup shared;
    // The key must hold each parameter tuningRatios depends on, or a change in one left out would
    // go unnoticed.
    shared.ratios =
        tuning.get ({p.osc1_oct, p.osc2_fine, p.osc2_semi, p.osc3_fine, p.osc3_semi, p.uni_detune},
                    [&p] { return tuningRatios (p); });
    // Strictly greater: a detune of exactly unisonOnDetune plays without unison.
    shared.unison = p.uni_detune > unisonOnDetune;
    // Both variants are kept because accented and plain voices can sound in the same sub-block.
    const auto& feedback =
        feedbacks.get ({ctx.resonance, ctx.resonanceMod},
                       [&ctx] {
                           return Feedbacks{ladderFeedback (ctx, false), ladderFeedback (ctx, true)};
                       });
    shared.feedback = feedback.plain;
    shared.accentFeedback = feedback.accented;
    return shared;
}

// Fills column index of the oscillator rows and the plan's ladder lanes; ctx is the voice's own,
// with its expression applied.
void VoiceLanes::prepareVoice (int index, const SharedSetup& shared, const VoiceRenderContext& ctx,
                               LadderExponentials& voiceExponentials) noexcept
{
    VoicePlan& plan = plans[index];
    Voice& v = *plan.voice;
    const auto& p = *ctx.params;

    // Changes the voice itself, and comes first because the increments follow from the glided
    // frequency.
    v.frequency = glideStep (v.frequency, v.targetFrequency, v.slideCoeff, ctx);

    const auto inc = increments (v.frequency, ctx.pitchRatio, shared.ratios, ctx.sampleRate);
    auto& osc = oscillators;
    const auto intoLane = [index] (float* row, float value) { row[index] = value; };
    lane::forEachIncrementField (osc, inc, intoLane);
    const auto state = v.oscillators();
    lane::forEachOscillatorField (osc, state, intoLane);

    const LadderSetup filter =
        ladderSetup (ctx, v.filterLevel, v.accent, v.note, v.accent ? shared.accentFeedback : shared.feedback,
                     voiceExponentials);
    // Input gain belongs to the oscillator mix, ahead of the ladder; the output gain is loaded
    // with the ladder lane.
    osc.inputGain[index] = filter.inputGain;
    ladder.load (plan.leftLane, v.filterLeft, filter.g, filter.k, filter.outputGain);
    // Same coefficients as the left lane, but the right channel's own filter state.
    if (shared.unison)
        ladder.load (plan.rightLane, v.filterRight, filter.g, filter.k, filter.outputGain);
    osc.amplitude[index] = amplitudeScale (v.accent, v.velocity, p.vel_sens, ctx.ampMod);
}
} // namespace morvel
