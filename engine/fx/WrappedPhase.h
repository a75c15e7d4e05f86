#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace morvel
{
/** One step of a phase that runs from 0 to 1 and wraps, as the per-sample code takes it. */
inline float stepWrappedPhase (float phase, float increment) noexcept
{
    phase += increment;
    if (phase >= 1.0f)
        phase -= 1.0f;
    return phase;
}

/** The phase after `steps` calls of stepWrappedPhase, bit for bit, in a few operations per power of two
    the phase passes through instead of one per step: within [2^(e-1), 2^e) every float is a multiple of
    the same unit, so each rounded sum adds the same multiple of it (the increment rounded to that unit)
    until the sum would leave the range or wrap. A step that leaves it, an increment that lies exactly
    halfway between two multiples (whose rounding depends on the phase), a phase at zero or below the
    normal range, and anything not finite take the per-step path. */
inline float skipWrappedPhase (float phase, float increment, std::int64_t steps) noexcept
{
    while (steps > 0)
    {
        if (std::isnormal (phase) && phase > 0.0f && phase < 1.0f && std::isfinite (increment) &&
            increment > 0.0f)
        {
            int exponent = 0;
            (void) std::frexp (phase, &exponent); // phase lies in [2^(exponent-1), 2^exponent)
            const double unit = std::ldexp (1.0, exponent - 24);
            const double units = (double) increment / unit; // exact: a power of two apart
            const double whole = std::floor (units);
            // A step of half the range or more leaves it at once.
            if (units < 0x1p22 && units - whole != 0.5)
            {
                const auto stepUnits = (std::int64_t) (units - whole < 0.5 ? whole : whole + 1.0);
                if (stepUnits == 0)
                    return phase; // every sum rounds back to the phase: it never moves again
                const double limit = std::min (std::ldexp (1.0, exponent), 1.0);
                // Whole units between the phase and the limit (both multiples of the unit): the steps
                // whose sums stay below it.
                const auto roomUnits = (std::int64_t) ((limit - (double) phase) / unit);
                const std::int64_t fastSteps = std::min (steps, (roomUnits - 1) / stepUnits);
                if (fastSteps > 0)
                {
                    phase = (float) ((double) phase + (double) (fastSteps * stepUnits) * unit);
                    steps -= fastSteps;
                    continue;
                }
            }
        }
        phase = stepWrappedPhase (phase, increment);
        --steps;
    }
    return phase;
}
} // namespace morvel
