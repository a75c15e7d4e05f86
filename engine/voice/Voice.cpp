#include "Voice.h"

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
    // Placeholder until the oscillators and filter land: envelopes and voice end only.
    (void) left;
    (void) right;
    (void) noiseSeed;
    const auto& p = *ctx.params;
    const float q = slideCoeff > 0.0f ? slideCoeff : (ctx.glideCoeff > 0.0f ? ctx.glideCoeff : 1.0f);
    frequency += (targetFrequency - frequency) * q;

    for (int i = 0; i < ctx.numSamples; ++i)
    {
        stepEnvelope (filterStage, filterLevel, p.f_sustain, ctx.filterAttackCoeff, ctx.filterDecayCoeff,
                      ctx.filterReleaseCoeff);
        stepEnvelope (ampStage, ampLevel, p.a_sustain, ctx.ampAttackCoeff, ctx.ampDecayCoeff,
                      ctx.ampReleaseCoeff);
    }

    if (ampStage == EnvStage::Idle)
        clearSoundState();
}
