#pragma once

#include <cmath>

namespace oscillator
{
constexpr float twoPi = 6.283185307179586f;

/** Polynomial band-limited step correction around the wrap of a phase advancing by dt per sample. */
inline float polyBlep (float phase, float dt) noexcept
{
    if (phase < dt)
    {
        const float t = phase / dt;
        return 2.0f * t - t * t - 1.0f;
    }
    if (phase > 1.0f - dt)
    {
        const float t = (phase - 1.0f) / dt;
        return t * t + 2.0f * t + 1.0f;
    }
    return 0.0f;
}

/** One sample of a shape (0 SAW, 1 SQR, 2 TRI, anything else SIN) at the phase after this sample's step. */
inline float wave (int shape, float phase, float dt, float pulseWidth) noexcept
{
    switch (shape)
    {
    case 0:
        return 2.0f * phase - 1.0f - polyBlep (phase, dt);
    case 1:
    {
        float fallingPhase = phase - pulseWidth;
        if (fallingPhase < 0.0f)
            fallingPhase += 1.0f;
        return (phase < pulseWidth ? 1.0f : -1.0f) + polyBlep (phase, dt) - polyBlep (fallingPhase, dt);
    }
    case 2:
        return 4.0f * std::fabs (phase - 0.5f) - 1.0f;
    default:
        return std::sin (twoPi * phase);
    }
}

/** Advances a phase by one sample, wrapping into [0, 1). */
inline void advancePhase (float& phase, float increment) noexcept
{
    phase += increment;
    if (phase >= 1.0f)
        phase -= 1.0f;
}
} // namespace oscillator
