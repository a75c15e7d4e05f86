#pragma once

#include "../EngineParams.h"
#include "../SoftClip.h"
#include "DcBlocker.h"

namespace morvel
{
/** The always-on tube stage's block constants; silence stays exact silence for any warmth. */
struct TubeStage
{
    float gain = 1.0f;
    float bias = 0.0f;
    float postGain = 1.0f;
    float shift = 0.0f;
    float normaliser = 1.0f;
    float clippedBias = 0.0f;
    float clippedShift = 0.0f;

    TubeStage (float drive, float warmth) noexcept
        : gain (1.0f + 5.5f * drive), bias (0.3f * warmth), postGain (1.0f + 1.3f * warmth),
          shift (0.4f * bias), normaliser (1.0f / (1.0f + 0.35f * drive)), clippedBias (softClip3 (bias)),
          clippedShift (softClip3 (shift))
    {
    }

    explicit TubeStage (const EngineParams& p) noexcept : TubeStage (p.tube_drive, p.tube_warmth) {}

    /** The two curves, over a lane type (samples side by side take each sample's operations). */
    template <class L>
    L curves (L x) const noexcept
    {
        const L u = lane::softClip (L (gain) * x + bias) - clippedBias;
        const L g = L (postGain) * u - shift;
        return lane::softClip (g) + clippedShift;
    }

    /** What follows the curves: the channel's DC blocker and the normaliser. */
    float finish (float curved, DcBlocker& dc) const noexcept { return normaliser * dc.process (curved); }

    /** One sample of one channel through the two curves and that channel's DC blocker. */
    float process (float x, DcBlocker& dc) const noexcept { return finish (curves (x), dc); }
};
} // namespace morvel
