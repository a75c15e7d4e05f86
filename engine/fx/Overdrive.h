#pragma once

#include "../EngineParams.h"
#include "../SoftClip.h"

/** Switched overdrive: soft clip into a one-pole tone low-pass whose state is the output. */
struct Overdrive
{
    float gain = 1.0f;
    float toneCoeff = 0.04f;

    explicit Overdrive (const EngineParams& p) noexcept
        : gain (1.0f + 14.0f * p.fx_od_drive), toneCoeff (0.04f + 0.75f * p.fx_od_tone * p.fx_od_tone)
    {
    }

    float process (float x, float& toneState) const noexcept
    {
        const float z = 0.85f * softClip3 (gain * x);
        toneState += (z - toneState) * toneCoeff;
        return toneState;
    }
};
