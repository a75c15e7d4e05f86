#pragma once

#include "../EngineParams.h"
#include "../SoftClip.h"

namespace morvel
{
/** Switched fuzz: a biased soft clip (asymmetric swing), the bias removed again so silence stays silent. */
struct Fuzz
{
    float gain = 1.0f;
    float level = 0.35f;
    float offset = softClip3 (0.35f);

    Fuzz (float fuzzGain, float fuzzLevel) noexcept
        : gain (1.0f + 28.0f * fuzzGain), level (0.35f + 0.9f * fuzzLevel)
    {
    }

    explicit Fuzz (const EngineParams& p) noexcept : Fuzz (p.fx_fuzz_gain, p.fx_fuzz_level) {}

    /** Over a lane type: samples side by side take each sample's operations. */
    template <class L>
    L process (L x) const noexcept
    {
        using lane::select; // the vector lanes' own is found by their type
        L z = L (1.15f) * (lane::softClip (L (gain) * x + 0.35f) - offset);
        z = select (z > 0.85f, L (0.85f), z);
        z = select (z < -0.7f, L (-0.7f), z);
        return z * level;
    }
};
} // namespace morvel
