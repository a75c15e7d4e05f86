#pragma once

#include <array>
#include <cmath>

namespace morvel
{
/** A one-pole step's coefficient for every sub-block length 1..16. Sub-blocks are cut at events and block
    ends, so a step taken once per sub-block must cover the sub-block's samples: a step over len samples
    moves as far as len single-sample steps would, and any split of a span moves it the same distance in
    time. The 16-sample entry is the coefficient as the step of a full sub-block has always been made. */
class SubBlockSteps
{
public:
    static constexpr int maxLength = 16;

    /** Coefficients of a one-pole with a time constant of timeConstantSamples samples: 1 - e^(-len / tc)
        in float, the 16-sample entry formed exactly as -16 / tc. */
    static SubBlockSteps withTimeConstant (float timeConstantSamples) noexcept
    {
        SubBlockSteps steps;
        for (int len = 1; len <= maxLength; ++len)
            steps.coefficients[(size_t) len - 1] = 1.0f - std::exp (-(float) len / timeConstantSamples);
        return steps;
    }

    /** Coefficients of the step that moves by fullStep over 16 samples: 1 - (1 - fullStep)^(len / 16),
        the 16-sample entry fullStep itself. */
    static SubBlockSteps fromFullStep (float fullStep) noexcept
    {
        SubBlockSteps steps;
        for (int len = 1; len < maxLength; ++len)
            steps.coefficients[(size_t) len - 1] =
                (float) (1.0 - std::pow (1.0 - (double) fullStep, (double) len / maxLength));
        steps.coefficients[maxLength - 1] = fullStep;
        return steps;
    }

    /** All lengths 0: a step that never moves. */
    static SubBlockSteps none() noexcept { return {}; }

    /** The coefficient of a sub-block of len samples (1..16). */
    float forLength (int len) const noexcept { return coefficients[(size_t) len - 1]; }

private:
    std::array<float, maxLength> coefficients{};
};
} // namespace morvel
