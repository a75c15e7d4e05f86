// A remembered set-up result must be exactly what computing it again would give: inputs are told apart by
// their bits, so a signed zero or a NaN never returns another input's result.

#include "engine/BitwiseMemo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using namespace morvel;

namespace
{
uint32_t bitsOf (float x)
{
    uint32_t b = 0;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

float withPayload (uint32_t payload)
{
    const uint32_t bits = 0x7fc00000u | payload;
    float x = 0.0f;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}
} // namespace

TEST (BitwiseMemo, ComputesAgainExactlyWhenAnInputsBitsChange)
{
    BitwiseMemo<2, float> memo;
    int computed = 0;
    const auto reciprocalOfFirst = [&] (float a, float b)
    {
        return memo.get ({a, b},
                         [&]
                         {
                             ++computed;
                             return 1.0f / a;
                         });
    };

    EXPECT_EQ (bitsOf (reciprocalOfFirst (+0.0f, 1.0f)), bitsOf (std::numeric_limits<float>::infinity()));
    EXPECT_EQ (computed, 1);
    EXPECT_EQ (bitsOf (reciprocalOfFirst (+0.0f, 1.0f)), bitsOf (std::numeric_limits<float>::infinity()));
    EXPECT_EQ (computed, 1) << "the same bits: remembered";

    // -0 equals +0 as a number, but its result differs.
    EXPECT_EQ (bitsOf (reciprocalOfFirst (-0.0f, 1.0f)), bitsOf (-std::numeric_limits<float>::infinity()));
    EXPECT_EQ (computed, 2);

    // Any input counts, also one the result does not read.
    reciprocalOfFirst (-0.0f, std::nextafter (1.0f, 2.0f));
    EXPECT_EQ (computed, 3);

    // A NaN never equals itself, yet the same NaN is the same input; another payload is another input.
    const float nan = withPayload (1), otherNan = withPayload (2);
    EXPECT_TRUE (std::isnan (reciprocalOfFirst (nan, 1.0f)));
    EXPECT_EQ (computed, 4);
    reciprocalOfFirst (nan, 1.0f);
    EXPECT_EQ (computed, 4);
    reciprocalOfFirst (otherNan, 1.0f);
    EXPECT_EQ (computed, 5);
}

TEST (BitwiseMemo, TheFirstCallComputesWhateverTheInputs)
{
    // The remembered key starts as zeros: a first call with zeros must not return the empty result.
    BitwiseMemo<1, float> memo;
    EXPECT_EQ (memo.get ({0.0f}, [] { return 2.5f; }), 2.5f);
}
