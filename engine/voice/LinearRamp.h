#pragma once

#include "../BitwiseMemo.h"

namespace morvel
{
/** A value that moves to a new target in a straight line over a fixed number of samples instead of
    stepping. Advanced by each sub-block's length, so the line in time is the same whatever the split; at
    rest it is its target exactly. */
class LinearRamp
{
public:
    /** The value at the end of the next len samples. A target other than the last starts a line of
        rampSamples samples from where the value stands. */
    float advance (float target, int len, int rampSamples) noexcept
    {
        if (!sameBits (target, goal))
        {
            goal = target;
            remaining = rampSamples;
        }
        if (remaining <= len)
        {
            remaining = 0;
            value = goal;
        }
        else
        {
            value += (goal - value) * ((float) len / (float) remaining);
            remaining -= len;
        }
        return value;
    }

    /** Straight to target (nothing sounds that could click). */
    float jumpTo (float target) noexcept
    {
        value = goal = target;
        remaining = 0;
        return value;
    }

    bool isMoving() const noexcept { return remaining > 0; }
    float current() const noexcept { return value; }

private:
    float value = 0.0f, goal = 0.0f;
    int remaining = 0;
};
} // namespace morvel
