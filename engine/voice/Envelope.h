#pragma once

#include <cstdint>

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
    switch (stage)
    {
    case EnvStage::Attack:
        level = level + (1.25f - level) * attackCoeff;
        if (level >= 1.0f)
        {
            level = 1.0f;
            stage = EnvStage::Decay;
        }
        return level;
    case EnvStage::Decay:
    {
        level = level + (sustain - level) * decayCoeff;
        const float distance = level - sustain;
        if ((distance < 0.0f ? -distance : distance) < 0.0001f)
        {
            level = sustain;
            stage = EnvStage::Sustain;
        }
        return level;
    }
    case EnvStage::Sustain:
        level = sustain;
        return sustain;
    case EnvStage::Release:
        level = level - level * releaseCoeff;
        if (level < 0.0001f)
        {
            level = 0.0f;
            stage = EnvStage::Idle;
        }
        return level;
    case EnvStage::Idle:
    default:
        level = 0.0f;
        return 0.0f;
    }
}
