// Settings of the output section that jump reach their new value along a ramp in time: the same samples
// whatever the host's block size, and exactly the settings' own samples once the ramp has ended.

#include "engine/fx/FxRack.h"
#include "engine/fx/ValueRamp.h"
#include "params/EngineParamsFromTable.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <vector>

using namespace morvel;

namespace
{
uint32_t bitsOf (float x)
{
    uint32_t bits = 0;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

TEST (ValueRamp, TakesTheFirstSettingAtOnceThenMovesInAStraightLineOntoTheNextExactly)
{
    ValueRamp ramp;
    ramp.setTarget (0.2f, 4);
    EXPECT_FALSE (ramp.isRamping());
    EXPECT_EQ (ramp.next(), 0.2f);

    ramp.setTarget (0.2f, 4); // the same setting starts nothing
    EXPECT_FALSE (ramp.isRamping());

    ramp.setTarget (1.0f, 4);
    const float expected[] = {1.0f + (0.2f - 1.0f) * 1.0f,
                              1.0f + (0.2f - 1.0f) * 0.75f,
                              1.0f + (0.2f - 1.0f) * 0.5f,
                              1.0f + (0.2f - 1.0f) * 0.25f,
                              1.0f,
                              1.0f};
    for (const float value : expected)
        EXPECT_EQ (bitsOf (ramp.next()), bitsOf (value));
    EXPECT_TRUE (ramp.restsAt (1.0f));

    // A change halfway starts again from where the value is.
    ramp.setTarget (0.0f, 4);
    ramp.next();
    ramp.next();
    const float halfway = ramp.current();
    ramp.setTarget (1.0f, 4);
    EXPECT_EQ (bitsOf (ramp.next()), bitsOf (halfway));

    ramp.reset();
    ramp.setTarget (0.7f, 4);
    EXPECT_TRUE (ramp.restsAt (0.7f));
}

/** A chord of saws through the rack, every output-section setting and switch jumped at one sample, then
    jumped back: the output must be the same bits at every block size (the ramps run in samples, not in
    blocks), and the jump must be a ramp (no sample-to-sample step larger than the signal's own). */
TEST (FxRamps, JumpsRampTheSameWhateverTheBlockSize)
{
    juce::ScopedNoDenormals noDenormals;
    constexpr double sampleRate = 48000.0;
    constexpr int changeAt = 7 * 4096, changeBackAt = 14 * 4096, total = 20 * 4096;
    std::vector<float> inLeft (total), inRight (total);
    for (int i = 0; i < total; ++i)
    {
        const double t = (double) i / sampleRate;
        float x = 0.0f;
        for (const double f : {110.0, 164.8, 220.0})
            x += 0.2f * (float) (2.0 * (t * f - std::floor (t * f)) - 1.0);
        inLeft[(size_t) i] = x;
        inRight[(size_t) i] = -0.7f * x;
    }
    EngineParams from = defaultEngineParams();
    from.tube_drive = 0.35f;
    from.tube_warmth = 0.65f;
    from.fx_dly_on = from.fx_rev_on = true;
    EngineParams to = from;
    to.tube_drive = 1.0f;
    to.tube_warmth = 0.0f;
    to.fx_od_on = to.fx_fuzz_on = true;
    to.fx_od_drive = to.fx_od_tone = to.fx_fuzz_gain = to.fx_fuzz_level = 1.0f;
    to.fx_dly_on = to.fx_rev_on = false;
    to.fx_dly_fb = 0.9f;
    to.fx_dly_mix = 1.0f;
    to.master_vol = 0.2f;

    std::vector<std::vector<float>> renders;
    for (const int blockSize : {4096, 1, 7, 64, 256})
    {
        FxRack rack;
        rack.prepare (sampleRate);
        juce::AudioBuffer<float> buffer (2, blockSize);
        std::vector<float> out;
        HostTransport transport;
        for (int start = 0; start < total; start += blockSize)
        {
            // The last block ends with the input, as a host's last block does.
            const int length = std::min (blockSize, total - start);
            buffer.setSize (2, length, false, false, true);
            const EngineParams& params = start >= changeAt && start < changeBackAt ? to : from;
            rack.process (inLeft.data() + start, inRight.data() + start, buffer, length, params, transport);
            for (int i = 0; i < length; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    out.push_back (buffer.getSample (ch, i));
        }
        renders.push_back (out);
    }
    for (size_t r = 1; r < renders.size(); ++r)
        for (size_t i = 0; i < renders[0].size(); ++i)
            ASSERT_EQ (bitsOf (renders[0][i]), bitsOf (renders[r][i])) << "render " << r << " value " << i;

    // No step at either change: the largest sample-to-sample move around it stays within what the signal
    // itself does just before and after.
    const auto largestMove = [&] (int from_, int to_)
    {
        float largest = 0.0f;
        for (int i = from_; i < to_; ++i)
            for (size_t ch = 0; ch < 2; ++ch)
                largest = std::max (largest, std::fabs (renders[0][(size_t) (2 * (i + 1)) + ch] -
                                                        renders[0][(size_t) (2 * i) + ch]));
        return largest;
    };
    for (const int change : {changeAt, changeBackAt})
    {
        const float around =
            std::max (largestMove (change - 2000, change - 10), largestMove (change + 2000, change + 4000));
        EXPECT_LE (largestMove (change - 2, change + 400), 1.05f * around) << "change at " << change;
    }
}
} // namespace
