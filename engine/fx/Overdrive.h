#pragma once

#include "../EngineParams.h"
#include "../SoftClip.h"

namespace morvel
{
/** Switched overdrive: soft clip into a one-pole tone low-pass whose state is the output. */
struct Overdrive
{
    float gain = 1.0f;
    float toneCoeff = 0.04f;

    Overdrive (float drive, float tone) noexcept
        : gain (1.0f + 14.0f * drive), toneCoeff (0.04f + 0.75f * tone * tone)
    {
    }

    explicit Overdrive (const EngineParams& p) noexcept : Overdrive (p.fx_od_drive, p.fx_od_tone) {}

    /** The clipped input of the tone filter, over a lane type. */
    template <class L>
    L shaped (L x) const noexcept
    {
        return L (0.85f) * lane::softClip (L (gain) * x);
    }

    /** The tone filter's step on a shaped sample. */
    float tone (float z, float& toneState) const noexcept
    {
        toneState += (z - toneState) * toneCoeff;
        return toneState;
    }

    float process (float x, float& toneState) const noexcept { return tone (shaped (x), toneState); }
};
} // namespace morvel
