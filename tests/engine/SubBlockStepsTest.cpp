#include "engine/voice/SubBlockSteps.h"
#include "EngineTestHarness.h"
#include "engine/voice/LinearRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace morvel;

TEST (SubBlockSteps, TheFullSubBlockKeepsItsCoefficientAndShorterOnesAddUpToIt)
{
    const float sr = 44100.0f;
    const float glideSamples = 0.3f * 0.35f * sr;
    struct Case
    {
        const char* name;
        SubBlockSteps steps;
        float full; ///< the coefficient of a 16-sample step as it has always been formed
    };
    const Case cases[] = {
        {"glide 0.5", SubBlockSteps::withTimeConstant (glideSamples),
         1.0f - std::exp (-16.0f / (0.3f * 0.35f * sr))},
        {"slide", SubBlockSteps::withTimeConstant (sr * 0.01925f),
         1.0f - std::exp (-16.0f / (sr * 0.01925f))},
        {"smoothing", SubBlockSteps::fromFullStep (0.25f), 0.25f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.steps.forLength (16), c.full); // bit for bit
        // Any split of 16 samples leaves the same remainder of the distance.
        for (const auto& split : std::vector<std::vector<int>>{{1, 15}, {7, 7, 2}, {5, 11}, {3, 3, 3, 3, 4}})
        {
            double remaining = 1.0;
            for (int len : split)
                remaining *= 1.0 - (double) c.steps.forLength (len);
            EXPECT_NEAR (remaining, 1.0 - (double) c.full, 1.0e-6);
        }
        for (int len = 1; len < 16; ++len)
            EXPECT_LT (c.steps.forLength (len), c.steps.forLength (len + 1));
    }
    for (int len = 1; len <= 16; ++len)
        EXPECT_EQ (SubBlockSteps::none().forLength (len), 0.0f);
}

TEST (SubBlockSteps, FullSubBlocksGlideAndSmoothAsTheyAlwaysHave)
{
    // Blocks of 64, no event after the first sample: every sub-block is 16 samples, so the glide and the
    // smoothing take exactly the old step, sub-block after sub-block.
    EngineHarness h (44100.0, 64);
    h.params.mono = true;
    h.params.glide = 0.5f;
    h.params.cutoff = 800.0f;
    h.noteOn (48);
    h.block (64);
    h.noteOn (60);
    h.params.cutoff = 5000.0f;
    h.block (64);
    const float q = 1.0f - std::exp (-16.0f / (0.5f * 0.5f * 1.2f * 0.35f * 44100.0f));
    float frequency = noteFrequency (48), cutoff = 800.0f;
    for (int i = 0; i < 4; ++i)
        cutoff += (800.0f - cutoff) * 0.25f;
    for (int i = 0; i < 4; ++i)
    {
        frequency += (noteFrequency (60) - frequency) * q;
        cutoff += (5000.0f - cutoff) * 0.25f;
    }
    EXPECT_EQ (h.voice (0).frequency, frequency);
    EXPECT_EQ (h.engine.getSmoothedCutoff(), cutoff);
}

TEST (LinearRamp, AtRestItIsItsTargetAndMovingItDrawsOneLineWhateverTheSteps)
{
    LinearRamp ramp;
    EXPECT_EQ (ramp.jumpTo (0.3f), 0.3f);
    EXPECT_EQ (ramp.advance (0.3f, 16, 441), 0.3f);
    EXPECT_FALSE (ramp.isMoving());

    // 0.3 -> 0.9 over 441 samples, reached after 100 samples by three different splits.
    for (const auto& split :
         std::vector<std::vector<int>>{{16, 16, 16, 16, 16, 16, 4}, {1, 99}, {7, 7, 7, 79}})
    {
        LinearRamp line;
        line.jumpTo (0.3f);
        float value = 0.0f;
        for (int len : split)
            value = line.advance (0.9f, len, 441);
        EXPECT_NEAR (value, 0.3f + 0.6f * 100.0f / 441.0f, 1.0e-6f);
        EXPECT_TRUE (line.isMoving());
        EXPECT_EQ (line.advance (0.9f, 400, 441), 0.9f) << "ends exactly on the target";
        EXPECT_FALSE (line.isMoving());
    }

    // A new target mid-line starts a new line from where the value stands.
    LinearRamp turned;
    turned.jumpTo (0.0f);
    const float halfway = turned.advance (1.0f, 50, 100);
    EXPECT_NEAR (turned.advance (0.0f, 50, 100), halfway / 2.0f, 1.0e-6f);
}
