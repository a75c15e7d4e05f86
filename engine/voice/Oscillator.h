#pragma once

#include "OscillatorKernel.h"

namespace morvel
{
/** The oscillator kernels for one voice. */
namespace oscillator
{
inline float polyBlep (float phase, float dt) noexcept
{
    return lane::polyBlep (phase, dt);
}

/** One sample of a shape (0 SAW, 1 SQR, 2 TRI, anything else SIN) at the phase after this sample's step. */
inline float wave (int shape, float phase, float dt, float pulseWidth) noexcept
{
    return lane::wave (static_cast<Wave> (shape), phase, dt, pulseWidth, 1);
}

/** Advances a phase by one sample, wrapping into [0, 1). */
inline void advancePhase (float& phase, float increment) noexcept
{
    lane::advancePhase (phase, increment);
}
} // namespace oscillator
} // namespace morvel
