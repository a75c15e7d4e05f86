#pragma once

#include "../EngineParams.h"
#include "../SoftClip.h"

/** Switched fuzz: a biased soft clip (asymmetric swing), the bias removed again so silence stays silent. */
struct Fuzz
{
    float gain = 1.0f;
    float level = 0.35f;
    float offset = softClip3 (0.35f);

    explicit Fuzz (const EngineParams& p) noexcept
        : gain (1.0f + 28.0f * p.fx_fuzz_gain), level (0.35f + 0.9f * p.fx_fuzz_level)
    {
    }

    float process (float x) const noexcept
    {
        float z = 1.15f * (softClip3 (gain * x + 0.35f) - offset);
        z = z > 0.85f ? 0.85f : z;
        z = z < -0.7f ? -0.7f : z;
        return z * level;
    }
};
