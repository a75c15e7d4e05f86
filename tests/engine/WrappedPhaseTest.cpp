// Skipping a wrapped phase ahead lands on the bits that stepping it one sample at a time gives.

#include "engine/WrappedPhase.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <random>
#include <vector>

using namespace morvel;

namespace
{
std::uint32_t bitsOf (float value)
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

float steppedOneByOne (float phase, float increment, std::int64_t steps, int* wraps = nullptr)
{
    for (std::int64_t i = 0; i < steps; ++i)
        phase = stepWrappedPhase (phase, increment,
                                  [&]
                                  {
                                      if (wraps != nullptr)
                                          ++*wraps;
                                  });
    return phase;
}
} // namespace

TEST (WrappedPhase, SkippingAheadGivesTheBitsAndTheWrapsOfEverySingleStep)
{
    std::vector<float> increments;
    // The delay's wobble at the rates a host may run.
    for (const float rate : {8000.0f, 22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f, 384000.0f})
        increments.push_back (0.45f / rate);
    // Exactly halfway between two multiples of the unit of [0.5, 1) and of [0.25, 0.5): the rounding then
    // depends on the phase.
    increments.push_back (std::ldexp (315.0f, -25));
    increments.push_back (std::ldexp (199.0f, -26));
    // Steps of half the range and more, and one too small to move a phase near 1.
    for (const float large : {0.3f, 0.5f, 0.6f, 0.999f, 1.0f})
        increments.push_back (large);
    increments.push_back (1.0e-12f);
    std::mt19937 random (20261221);
    std::uniform_real_distribution<float> exponent (-30.0f, -1.0f);
    for (int i = 0; i < 8; ++i)
        increments.push_back (std::exp2 (exponent (random)));

    std::vector<float> phases = {0.0f,
                                 FLT_TRUE_MIN,
                                 FLT_MIN,
                                 1.0e-7f,
                                 0.1f,
                                 0.25f,
                                 std::nextafter (0.5f, 0.0f),
                                 0.5f,
                                 0.75f,
                                 std::nextafter (1.0f, 0.0f)};
    std::uniform_real_distribution<float> anywhere (0.0f, 1.0f);
    for (int i = 0; i < 4; ++i)
        phases.push_back (anywhere (random));

    const std::int64_t stepCounts[] = {0, 1, 2, 3, 255, 256, 4097, 120000, 250000};
    for (const float increment : increments)
        for (const float phase : phases)
            for (const std::int64_t steps : stepCounts)
            {
                const float expected = steppedOneByOne (phase, increment, steps);
                const float skipped = skipWrappedPhase (phase, increment, steps);
                ASSERT_EQ (bitsOf (skipped), bitsOf (expected))
                    << "phase " << phase << ", increment " << increment << ", " << steps
                    << " steps: " << skipped << " instead of " << expected;
            }
}

TEST (WrappedPhase, ANegativeOrNonFiniteIncrementTakesEveryStep)
{
    for (const float increment :
         {-0.001f, -0.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        for (const float phase : {0.0f, 0.3f, 0.9f})
            EXPECT_EQ (bitsOf (skipWrappedPhase (phase, increment, 1000)),
                       bitsOf (steppedOneByOne (phase, increment, 1000)))
                << "phase " << phase << ", increment " << increment;
}
