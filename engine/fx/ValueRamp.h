#pragma once

#include "../BitwiseMemo.h"

namespace morvel
{
/** A block setting that reaches a new value along a straight line of a fixed number of samples instead of
    in a step, so that a host's or a controller's jump does not click. While the setting holds still the
    value is exactly the setting: the same samples as without the ramp. */
class ValueRamp
{
public:
    /** Forgets the value: the next setting is taken at once (the first block after prepare). */
    void reset() noexcept
    {
        started = false;
        remaining = 0;
    }

    /** The block's setting. A change starts a ramp of rampSamples samples from where the value is now. */
    void setTarget (float newTarget, int rampSamples) noexcept
    {
        if (!started || rampSamples <= 0)
        {
            started = true;
            from = target = newTarget;
            remaining = 0;
            return;
        }
        if (sameBits (newTarget, target))
            return;
        from = current();
        target = newTarget;
        remaining = length = rampSamples;
    }

    /** Ends a ramp at once (the value is read by nothing while it would move). */
    void settle() noexcept { remaining = 0; }

    bool isRamping() const noexcept { return remaining > 0; }
    /** True when the value is exactly v and stays there. */
    bool restsAt (float v) const noexcept { return remaining == 0 && sameBits (target, v); }
    /** The value of the next sample, without moving on. */
    float current() const noexcept
    {
        return remaining == 0 ? target : target + (from - target) * ((float) remaining / (float) length);
    }
    /** The value for one sample, then one sample on. */
    float next() noexcept
    {
        const float value = current();
        if (remaining > 0)
            --remaining;
        return value;
    }

private:
    float from = 0.0f, target = 0.0f;
    int remaining = 0, length = 1;
    bool started = false;
};
} // namespace morvel
