#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace morvel
{
/** One step of a phase that runs from 0 to 1 and wraps, as the per-sample code takes it; onWrap () is
    called when it wraps. */
template <typename OnWrap>
inline float stepWrappedPhase (float phase, float increment, OnWrap&& onWrap) noexcept
{
    phase += increment;
    if (phase >= 1.0f)
    {
        phase -= 1.0f;
        onWrap();
    }
    return phase;
}

inline float stepWrappedPhase (float phase, float increment) noexcept
{
    return stepWrappedPhase (phase, increment, [] {});
}

/** 2^exponent for the exponents of normal doubles, built from its bits. */
inline double powerOfTwo (int exponent) noexcept
{
    const auto bits = (std::uint64_t) (exponent + 1023) << 52;
    double value = 0.0;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

/** The phase after `steps` calls of stepWrappedPhase, bit for bit, in a few operations per power of two
    the phase passes through instead of one per step: within [2^(e-1), 2^e) every float is a multiple of
    the same unit, so each rounded sum adds the same multiple of it (the increment rounded to that unit)
    until the sum would leave the range or wrap. A step that leaves it, an increment that lies exactly
    halfway between two multiples (whose rounding depends on the phase), a phase at zero or below the
    normal range, and anything not finite take the per-step path; so does every wrap, which calls
    onWrap () as stepping would. */
template <typename OnWrap>
inline float skipWrappedPhase (float phase, float increment, std::int64_t steps, OnWrap&& onWrap) noexcept
{
    while (steps > 0)
    {
        if (std::isnormal (phase) && phase > 0.0f && phase < 1.0f && std::isfinite (increment) &&
            increment > 0.0f)
        {
            // The phase lies in [2^(e-127), 2^(e-126)), e its biased exponent, where floats are multiples
            // of 2^(e-150).
            std::uint32_t phaseBits = 0;
            std::memcpy (&phaseBits, &phase, sizeof phaseBits);
            const int biased = (int) (phaseBits >> 23);
            const double unit = powerOfTwo (biased - 150);
            const double units = (double) increment / unit; // exact: a power of two apart
            // A step of half the range or more leaves it at once.
            const double whole = units < 0x1p22 ? (double) (std::int64_t) units : 0.0;
            if (units < 0x1p22 && units - whole != 0.5)
            {
                const auto stepUnits = (std::int64_t) (units - whole < 0.5 ? whole : whole + 1.0);
                if (stepUnits == 0)
                    return phase; // every sum rounds back to the phase: it never moves again
                const double limit = biased >= 126 ? 1.0 : powerOfTwo (biased - 126);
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
        phase = stepWrappedPhase (phase, increment, onWrap);
        --steps;
    }
    return phase;
}

inline float skipWrappedPhase (float phase, float increment, std::int64_t steps) noexcept
{
    return skipWrappedPhase (phase, increment, steps, [] {});
}
} // namespace morvel
