#pragma once

#include "../EngineParams.h"
#include "LadderResponse.h"
#include "VoiceLaneState.h"
#include "VoiceRenderContext.h"

#include <algorithm>
#include <cmath>

namespace morvel
{
/** The per-sub-block set-up of a voice, shared by the one-voice render and the vector lanes, so that
    both take exactly the same float operations. */
namespace voice_setup
{
constexpr float sectionOnLevel = 0.0005f; ///< osc 3, sub and noise run above this level
constexpr float unisonOnDetune = 0.002f;  ///< unison copies run above this detune
constexpr float maxIncrement = 0.45f;     ///< cycles per sample

/** Frequency ratios of the block's tuning, the same for every voice. */
struct TuningRatios
{
    float osc1, osc2, osc3, detune;
};

inline TuningRatios tuningRatios (const EngineParams& p) noexcept
{
    return {std::pow (2.0f, p.osc1_oct), std::pow (2.0f, (p.osc2_fine * 0.01f + p.osc2_semi) / 12.0f),
            std::pow (2.0f, (p.osc3_fine * 0.01f + p.osc3_semi) / 12.0f),
            std::pow (2.0f, p.uni_detune * 32.0f / 1200.0f)};
}

using Increments = lane::PhaseIncrements<float>;

inline Increments increments (float frequency, float pitchRatio, const TuningRatios& r,
                              float sampleRate) noexcept
{
    const float base = frequency * pitchRatio;
    const float osc1Hz = base * r.osc1;
    Increments inc;
    inc.dt1 = std::min (osc1Hz / sampleRate, maxIncrement);
    inc.dt2 = std::min (base * r.osc2 / sampleRate, maxIncrement);
    inc.dt3 = std::min (base * r.osc3 / sampleRate, maxIncrement);
    inc.dtSub = std::min (osc1Hz * 0.5f / sampleRate, maxIncrement); // from the unlimited osc 1
    inc.dt1Up = inc.dt1 * r.detune;
    inc.dt1Down = inc.dt1 / r.detune;
    inc.dt2Up = inc.dt2 * r.detune;
    inc.dt2Down = inc.dt2 / r.detune;
    return inc;
}

/** The settings every voice of a sub-block shares. */
inline VoiceFrameSettings frameSettings (const EngineParams& p, const VoiceRenderContext& ctx) noexcept
{
    VoiceFrameSettings s;
    s.wave1 = static_cast<Wave> (p.osc1_wave);
    s.wave2 = static_cast<Wave> (p.osc2_wave);
    s.wave3 = static_cast<Wave> (p.osc3_wave);
    s.unison = p.uni_detune > unisonOnDetune;
    s.osc3On = p.osc3_level > sectionOnLevel;
    s.subOn = p.sub_level > sectionOnLevel;
    s.noiseOn = p.noise_level > sectionOnLevel;
    s.pulseWidth = p.pulse_width;
    s.osc1Level = p.osc1_level;
    s.osc2Level = p.osc2_level;
    s.osc3Level = p.osc3_level;
    s.subLevel = p.sub_level;
    s.noiseLevel = p.noise_level;
    // The upper copy leans left, the lower copy right.
    s.sideWeight = p.uni_detune * 0.35f;
    s.leanWeight = p.uni_detune * 0.85f;
    s.centreWeight = 1.0f - s.sideWeight;
    s.unisonNorm = 1.0f / (p.uni_detune * 0.55f + 1.0f);
    s.filterSustain = p.f_sustain;
    s.filterAttack = ctx.filterAttackCoeff;
    s.filterDecay = ctx.filterDecayCoeff;
    s.filterRelease = ctx.filterReleaseCoeff;
    s.ampSustain = p.a_sustain;
    s.ampAttack = ctx.ampAttackCoeff;
    s.ampDecay = ctx.ampDecayCoeff;
    s.ampRelease = ctx.ampReleaseCoeff;
    s.sustainFollow = ctx.sustainFollowCoeff;
    return s;
}

/** One glide step over the sub-block toward the target: a sequencer slide first (the voice's slideCoeff
    marks one; the step is the sub-block's), then the glide parameter, else a jump. */
inline float glideStep (float frequency, float target, float voiceSlideCoeff,
                        const VoiceRenderContext& ctx) noexcept
{
    const float q = voiceSlideCoeff > 0.0f ? ctx.slideCoeff : (ctx.glideCoeff > 0.0f ? ctx.glideCoeff : 1.0f);
    return frequency + (target - frequency) * q;
}

/** The filter response of the sub-block: filter_mode, or the fade into it from the mode before. */
inline LadderResponse ladderResponse (const EngineParams& p, const VoiceRenderContext& ctx) noexcept
{
    return {static_cast<LadderMode> (p.filter_mode), static_cast<LadderMode> (ctx.filterModeFadingFrom),
            ctx.filterModeFadeIn};
}

inline float amplitudeScale (bool accent, float velocity, float velSens, float ampMod) noexcept
{
    return (accent ? 1.3f : 1.0f) * (velSens * velocity + (1.0f - velSens)) * ampMod * 0.5f;
}
} // namespace voice_setup
} // namespace morvel
