#pragma once

#include "../EngineParams.h"

#include <algorithm>
#include <cmath>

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

/** Phase increments of one voice; the unison copies' are not limited again. */
struct Increments
{
    float dt1, dt2, dt3, dtSub, dt1Up, dt1Down, dt2Up, dt2Down;
};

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

/** Mix weights of the unison copies: the upper copy leans left, the lower copy right. */
struct UnisonWeights
{
    float side, lean, centre, norm;
};

inline UnisonWeights unisonWeights (float detune) noexcept
{
    const float side = detune * 0.35f;
    return {side, detune * 0.85f, 1.0f - side, 1.0f / (detune * 0.55f + 1.0f)};
}

/** One glide step toward the target: a sequencer slide first, then the glide parameter, else a jump. */
inline float glideStep (float frequency, float target, float slideCoeff, float glideCoeff) noexcept
{
    const float q = slideCoeff > 0.0f ? slideCoeff : (glideCoeff > 0.0f ? glideCoeff : 1.0f);
    return frequency + (target - frequency) * q;
}

inline float amplitudeScale (bool accent, float velocity, float velSens, float ampMod) noexcept
{
    return (accent ? 1.3f : 1.0f) * (velSens * velocity + (1.0f - velSens)) * ampMod * 0.5f;
}
} // namespace voice_setup
