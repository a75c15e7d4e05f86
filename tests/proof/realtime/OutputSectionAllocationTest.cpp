// The output section's ramps, fades and the clearing of faint tails allocate nothing: settings jumped
// under a chord (ramps, switched units fading, the reverb fading in and out), then a long silence in which
// the delay lines and the reverb are cleared and the silent path takes over.

#include "AllocationCounter.h"
#include "engine/fx/FxRack.h"
#include "params/EngineParamsFromTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace morvel;

TEST (OutputSectionRealtime, RampsFadesAndClearedTailsAllocateNothing)
{
    juce::ScopedNoDenormals noDenormals;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    EngineParams params = defaultEngineParams();
    params.fx_dly_on = params.fx_rev_on = true;
    params.fx_dly_time = 0.1f;
    params.fx_dly_fb = 0.5f;
    params.fx_rev_mix = 0.12f;
    params.fx_rev_size = 0.35f;
    params.master_vol = 0.25f; // the room's rounding cycle then comes out below the floor
    FxRack rack;
    rack.prepare (sampleRate);
    HostTransport transport;
    juce::AudioBuffer<float> out (2, blockSize);
    std::vector<float> left (blockSize), right (blockSize);

    size_t allocations = 0;
    bool rested = false;
    const int blocks = (int) (45.0 * sampleRate) / blockSize;
    for (int block = 0; block < blocks; ++block)
    {
        const bool playing = block * blockSize < (int) sampleRate;
        for (int i = 0; i < blockSize; ++i)
        {
            const double t = (double) (block * blockSize + i) / sampleRate;
            left[(size_t) i] = right[(size_t) i] =
                playing ? 0.3f * (float) std::sin (2.0 * 3.14159 * 220.0 * t) : 0.0f;
        }
        if (playing && block % 20 == 0)
        {
            const bool up = (block / 20) % 2 == 0;
            params.tube_drive = params.tube_warmth = params.fx_od_drive = params.fx_fuzz_gain =
                up ? 1.0f : 0.0f;
            params.fx_od_on = params.fx_fuzz_on = up;
            params.fx_rev_on = !up || block == 0;
            params.fx_dly_mix = up ? 1.0f : 0.2f;
        }
        if (!playing)
            params.fx_rev_on = params.fx_dly_on = true;

        allocation_counter::ScopedArm armed;
        rested = !playing && rack.processSilence (out, blockSize, params, transport);
        if (!rested)
            rack.process (left.data(), right.data(), out, blockSize, params, transport);
        allocations += allocation_counter::disarm();
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_TRUE (rested) << "the tails were never cleared: the clearing was not exercised";
}
