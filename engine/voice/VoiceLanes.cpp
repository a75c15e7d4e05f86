#include "VoiceLanes.h"

#include "../EngineRandom.h"
#include "../SoftClip.h"
#include "LadderFilter.h"
#include "Oscillator.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float sectionOnLevel = 0.0005f;
constexpr float unisonOnDetune = 0.002f;
constexpr float maxIncrement = 0.45f;
} // namespace

void VoiceLanes::render (Voice* voices, int numVoices, float* left, float* right,
                         const VoiceRenderContext& ctx, uint32_t& noiseSeed) noexcept
{
    int numActive = 0;
    Voice* onlyVoice = nullptr;
    for (int v = 0; v < numVoices; ++v)
        if (voices[v].active)
        {
            ++numActive;
            onlyVoice = &voices[v];
        }
    if (numActive == 0)
        return;
    if (numActive == 1)
    {
        // A lone ladder gains nothing from lanes; its own render overlaps oscillators and ladder better.
        onlyVoice->render (left, right, ctx, noiseSeed);
        return;
    }

    const auto& p = *ctx.params;
    const int n = ctx.numSamples;

    // The same powers the voice render takes, once per sub-block instead of once per voice.
    SharedSetup shared;
    shared.osc1Ratio = std::pow (2.0f, p.osc1_oct);
    shared.osc2Ratio = std::pow (2.0f, (p.osc2_fine * 0.01f + p.osc2_semi) / 12.0f);
    shared.osc3Ratio = std::pow (2.0f, (p.osc3_fine * 0.01f + p.osc3_semi) / 12.0f);
    shared.detuneRatio = std::pow (2.0f, p.uni_detune * 32.0f / 1200.0f);
    shared.unison = p.uni_detune > unisonOnDetune;
    shared.feedback = ladderFeedback (ctx, false);
    shared.accentFeedback = ladderFeedback (ctx, true);

    int numPlans = 0;
    int lane = 0;
    for (int v = 0; v < numVoices && numPlans < maxVoices; ++v)
    {
        if (!voices[v].active)
            continue;
        auto& plan = plans[numPlans++];
        plan.voice = &voices[v];
        plan.leftLane = lane++;
        plan.rightLane = shared.unison ? lane++ : plan.leftLane;
    }
    if (numPlans == 0)
        return;

    ladder.numLanes = lane;
    ladder.numSamples = n;
    ladder.mode = p.filter_mode;
    for (int i = 0; i < numPlans; ++i)
        prepareVoice (plans[i], shared, ctx, noiseSeed);
    ladder.clearPadding();

    processLadderLanes (ladder, isa);

    for (int i = 0; i < numPlans; ++i)
    {
        const auto& plan = plans[i];
        Voice& voice = *plan.voice;
        ladder.store (plan.leftLane, voice.filterLeft);
        if (shared.unison)
            ladder.store (plan.rightLane, voice.filterRight);

        const float* env = envelope[i];
        for (int s = 0; s < n; ++s)
        {
            left[s] += env[s] * plan.amplitude * (ladder.output[s][plan.leftLane] * plan.outputGain);
            right[s] += env[s] * plan.amplitude * (ladder.output[s][plan.rightLane] * plan.outputGain);
        }

        if (voice.ampStage == EnvStage::Idle)
            voice.clearSoundState();
    }
}

void VoiceLanes::prepareVoice (VoicePlan& plan, const SharedSetup& shared, const VoiceRenderContext& ctx,
                               uint32_t& noiseSeed) noexcept
{
    using oscillator::advancePhase;
    using oscillator::wave;

    Voice& v = *plan.voice;
    const auto& p = *ctx.params;
    const float sr = ctx.sampleRate;

    const float q = v.slideCoeff > 0.0f ? v.slideCoeff : (ctx.glideCoeff > 0.0f ? ctx.glideCoeff : 1.0f);
    v.frequency += (v.targetFrequency - v.frequency) * q;

    const float base = v.frequency * ctx.pitchRatio;
    const float osc1Hz = base * shared.osc1Ratio;
    const float osc2Hz = base * shared.osc2Ratio;
    const float osc3Hz = base * shared.osc3Ratio;
    const float subHz = osc1Hz * 0.5f;
    const float dt1 = std::min (osc1Hz / sr, maxIncrement);
    const float dt2 = std::min (osc2Hz / sr, maxIncrement);
    const float dt3 = std::min (osc3Hz / sr, maxIncrement);
    const float dtSub = std::min (subHz / sr, maxIncrement);

    const bool unison = shared.unison;
    const float detuneRatio = shared.detuneRatio;
    const float dt1Up = dt1 * detuneRatio, dt1Down = dt1 / detuneRatio;
    const float dt2Up = dt2 * detuneRatio, dt2Down = dt2 / detuneRatio;
    const float sideWeight = p.uni_detune * 0.35f;
    const float leanWeight = p.uni_detune * 0.85f;
    const float centreWeight = 1.0f - sideWeight;
    const float unisonNorm = 1.0f / (p.uni_detune * 0.55f + 1.0f);

    const LadderSetup filter = ladderSetup (ctx, v.filterLevel, v.accent, v.note,
                                            v.accent ? shared.accentFeedback : shared.feedback);
    ladder.load (plan.leftLane, v.filterLeft, filter.g, filter.k);
    if (unison)
        ladder.load (plan.rightLane, v.filterRight, filter.g, filter.k);
    plan.outputGain = filter.outputGain;
    plan.amplitude =
        (v.accent ? 1.3f : 1.0f) * (p.vel_sens * v.velocity + (1.0f - p.vel_sens)) * ctx.ampMod * 0.5f;

    const bool osc3On = p.osc3_level > sectionOnLevel;
    const bool subOn = p.sub_level > sectionOnLevel;
    const bool noiseOn = p.noise_level > sectionOnLevel;
    const float pw = p.pulse_width;
    const float inputScale = 0.32f;
    float* env = envelope[&plan - plans];

    for (int i = 0; i < ctx.numSamples; ++i)
    {
        stepEnvelope (v.filterStage, v.filterLevel, p.f_sustain, ctx.filterAttackCoeff, ctx.filterDecayCoeff,
                      ctx.filterReleaseCoeff);
        env[i] = stepEnvelope (v.ampStage, v.ampLevel, p.a_sustain, ctx.ampAttackCoeff, ctx.ampDecayCoeff,
                               ctx.ampReleaseCoeff);

        advancePhase (v.osc1Phase, dt1);
        advancePhase (v.osc2Phase, dt2);
        advancePhase (v.osc3Phase, dt3);
        advancePhase (v.subPhase, dtSub);

        const float w1 = wave (p.osc1_wave, v.osc1Phase, dt1, pw);
        const float w2 = wave (p.osc2_wave, v.osc2Phase, dt2, pw);

        float left1 = w1, right1 = w1, left2 = w2, right2 = w2;
        if (unison)
        {
            advancePhase (v.osc1UpPhase, dt1Up);
            advancePhase (v.osc1DownPhase, dt1Down);
            advancePhase (v.osc2UpPhase, dt2Up);
            advancePhase (v.osc2DownPhase, dt2Down);
            const float u1 = wave (p.osc1_wave, v.osc1UpPhase, dt1Up, pw);
            const float d1 = wave (p.osc1_wave, v.osc1DownPhase, dt1Down, pw);
            const float u2 = wave (p.osc2_wave, v.osc2UpPhase, dt2Up, pw);
            const float d2 = wave (p.osc2_wave, v.osc2DownPhase, dt2Down, pw);
            left1 = (u1 * leanWeight + w1 * centreWeight + d1 * sideWeight) * unisonNorm;
            right1 = (u1 * sideWeight + w1 * centreWeight + d1 * leanWeight) * unisonNorm;
            left2 = (u2 * leanWeight + w2 * centreWeight + d2 * sideWeight) * unisonNorm;
            right2 = (u2 * sideWeight + w2 * centreWeight + d2 * leanWeight) * unisonNorm;
        }

        const float osc3 = osc3On ? wave (p.osc3_wave, v.osc3Phase, dt3, pw) * p.osc3_level : 0.0f;
        const float sub =
            subOn ? softClip3 (2.4f * std::sin (oscillator::twoPi * v.subPhase)) * p.sub_level : 0.0f;
        const float noise = noiseOn ? nextEngineRandom (noiseSeed) * p.noise_level : 0.0f;
        const float common = sub + osc3 + noise;

        ladder.input[i][plan.leftLane] =
            (left1 * p.osc1_level + left2 * p.osc2_level + common) * inputScale * filter.inputGain;
        if (unison)
            ladder.input[i][plan.rightLane] =
                (right2 * p.osc2_level + right1 * p.osc1_level + common) * inputScale * filter.inputGain;
    }
}
