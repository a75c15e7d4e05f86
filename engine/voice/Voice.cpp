#include "Voice.h"

#include "../EngineRandom.h"
#include "../SoftClip.h"
#include "LadderFilter.h"
#include "Oscillator.h"
#include "VoiceSetup.h"

#include <algorithm>
#include <cmath>

using namespace voice_setup;

void Voice::clearSoundState() noexcept
{
    active = keyDown = sustained = false;
    ampStage = filterStage = EnvStage::Idle;
    ampLevel = filterLevel = 0.0f;
    filterLeft = {};
    filterRight = {};
}

void Voice::render (float* left, float* right, const VoiceRenderContext& ctx, uint32_t& noiseSeed) noexcept
{
    using oscillator::advancePhase;
    using oscillator::wave;

    const auto& p = *ctx.params;
    const float sr = ctx.sampleRate;

    frequency = glideStep (frequency, targetFrequency, slideCoeff, ctx.glideCoeff);

    const auto inc = increments (frequency, ctx.pitchRatio, tuningRatios (p), sr);
    const float dt1 = inc.dt1, dt2 = inc.dt2, dt3 = inc.dt3, dtSub = inc.dtSub;
    const float dt1Up = inc.dt1Up, dt1Down = inc.dt1Down, dt2Up = inc.dt2Up, dt2Down = inc.dt2Down;

    const bool unison = p.uni_detune > unisonOnDetune;
    const auto weights = unisonWeights (p.uni_detune);
    const float sideWeight = weights.side;     // X
    const float leanWeight = weights.lean;     // Y
    const float centreWeight = weights.centre; // 1 - X
    const float unisonNorm = weights.norm;     // W

    const LadderSetup filter = ladderSetup (ctx, filterLevel, accent, note);

    const float amplitude = amplitudeScale (accent, velocity, p.vel_sens, ctx.ampMod);

    const bool osc3On = p.osc3_level > sectionOnLevel;
    const bool subOn = p.sub_level > sectionOnLevel;
    const bool noiseOn = p.noise_level > sectionOnLevel;
    const float pw = p.pulse_width;

    for (int i = 0; i < ctx.numSamples; ++i)
    {
        stepEnvelope (filterStage, filterLevel, p.f_sustain, ctx.filterAttackCoeff, ctx.filterDecayCoeff,
                      ctx.filterReleaseCoeff);
        const float env = stepEnvelope (ampStage, ampLevel, p.a_sustain, ctx.ampAttackCoeff,
                                        ctx.ampDecayCoeff, ctx.ampReleaseCoeff);

        advancePhase (osc1Phase, dt1);
        advancePhase (osc2Phase, dt2);
        advancePhase (osc3Phase, dt3);
        advancePhase (subPhase, dtSub);

        const float w1 = wave (p.osc1_wave, osc1Phase, dt1, pw);
        const float w2 = wave (p.osc2_wave, osc2Phase, dt2, pw);

        float left1 = w1, right1 = w1, left2 = w2, right2 = w2;
        if (unison)
        {
            advancePhase (osc1UpPhase, dt1Up);
            advancePhase (osc1DownPhase, dt1Down);
            advancePhase (osc2UpPhase, dt2Up);
            advancePhase (osc2DownPhase, dt2Down);
            const float u1 = wave (p.osc1_wave, osc1UpPhase, dt1Up, pw);
            const float d1 = wave (p.osc1_wave, osc1DownPhase, dt1Down, pw);
            const float u2 = wave (p.osc2_wave, osc2UpPhase, dt2Up, pw);
            const float d2 = wave (p.osc2_wave, osc2DownPhase, dt2Down, pw);
            // The upper copy leans left, the lower copy right.
            left1 = (u1 * leanWeight + w1 * centreWeight + d1 * sideWeight) * unisonNorm;
            right1 = (u1 * sideWeight + w1 * centreWeight + d1 * leanWeight) * unisonNorm;
            left2 = (u2 * leanWeight + w2 * centreWeight + d2 * sideWeight) * unisonNorm;
            right2 = (u2 * sideWeight + w2 * centreWeight + d2 * leanWeight) * unisonNorm;
        }

        const float osc3 = osc3On ? wave (p.osc3_wave, osc3Phase, dt3, pw) * p.osc3_level : 0.0f;
        const float sub =
            subOn ? softClip3 (2.4f * std::sin (oscillator::twoPi * subPhase)) * p.sub_level : 0.0f;
        const float noise = noiseOn ? nextEngineRandom (noiseSeed) * p.noise_level : 0.0f;
        const float common = sub + osc3 + noise;

        const float leftIn =
            (left1 * p.osc1_level + left2 * p.osc2_level + common) * 0.32f * filter.inputGain;
        const float leftOut = processLadder (filterLeft, leftIn, filter.g, filter.k, p.filter_mode);
        float rightOut = leftOut;
        if (unison)
        {
            const float rightIn =
                (right2 * p.osc2_level + right1 * p.osc1_level + common) * 0.32f * filter.inputGain;
            rightOut = processLadder (filterRight, rightIn, filter.g, filter.k, p.filter_mode);
        }

        left[i] += env * amplitude * (leftOut * filter.outputGain);
        right[i] += env * amplitude * (rightOut * filter.outputGain);
    }

    if (ampStage == EnvStage::Idle)
        clearSoundState();
}
