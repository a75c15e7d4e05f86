#pragma once

#include "EnvelopeKernel.h"

#include <cstdint>

namespace morvel
{
/** Stage of an exponential ADSR envelope. */
enum class EnvStage : int32_t
{
    Idle = 0,
    Attack = 1,
    Decay = 2,
    Sustain = 3,
    Release = 4
};

/** One-pole coefficient of a stage time in seconds: time constant t / 3.5, t floored at 0.3 ms. */
float envelopeCoeff (float seconds, float sampleRate) noexcept;

/** Steps one envelope by one sample and returns its output. */
inline float stepEnvelope (EnvStage& stage, float& level, float sustain, float attackCoeff, float decayCoeff,
                           float releaseCoeff) noexcept
{
    float laneStage = (float) (int32_t) stage;
    const float out = lane::stepEnvelope (laneStage, level, sustain, attackCoeff, decayCoeff, releaseCoeff);
    stage = (EnvStage) (int32_t) laneStage;
    return out;
}
} // namespace morvel
