#pragma once

namespace morvel
{
/** First-order DC blocker, pole at 0.9955; used after the tube stage and after the drive effects. */
struct DcBlocker
{
    float previousInput = 0.0f;
    float previousOutput = 0.0f;

    float process (float x) noexcept
    {
        const float y = x - previousInput + 0.9955f * previousOutput;
        previousInput = x;
        previousOutput = y;
        return y;
    }
};
} // namespace morvel
