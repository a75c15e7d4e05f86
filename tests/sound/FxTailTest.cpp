// Tails that would reach the output only below what a 24-bit file holds are cleared so that the silent
// path takes over; the output differs from keeping them by less than -130 dBFS at every sample.

#include "engine/fx/FxRack.h"
#include "params/EngineParamsFromTable.h"
#include "tests/support/FxRackInsideView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace morvel;

namespace
{
// Runs two racks on identical input, one that clears faint tails and one told to keep them, and
// measures how far their outputs part. Each table entry patches the default parameters and says
// whether the clearing rack must end up on the silent path. Both racks get about a second of sound
// and then silence up to 45 seconds, and only their state in the final block decides whether they
// rested.
struct TailCase
{
    const char* name;
    std::function<void (EngineParams&)> patch;
    bool mustRest; ///< the tail's cycle is below the floor: the rack must come to rest
};

const TailCase tailCases[] = {
    {"the first program's effects: a small room, a dotted-eighth delay, the overdrive",
     [] (EngineParams& p)
     {
         p.tube_drive = 0.55f;
         p.tube_warmth = 0.6f;
         p.fx_od_on = p.fx_dly_on = p.fx_rev_on = true;
         p.fx_od_drive = 0.35f;
         p.fx_dly_sync = 2;
         p.fx_dly_fb = 0.35f;
         p.fx_dly_mix = 0.22f;
         p.fx_rev_size = 0.35f;
         p.fx_rev_mix = 0.12f;
         p.master_vol = 0.247f;
     },
     true},
    {"a delay with feedback alone",
     [] (EngineParams& p)
     {
         p.fx_dly_on = true;
         p.fx_dly_time = 0.2f;
         p.fx_dly_fb = 0.85f;
         p.fx_dly_mix = 1.0f;
         p.master_vol = 1.0f;
     },
     true},
    {"the largest room, half wet, with a delay", // its rounding cycle stays above the floor
     [] (EngineParams& p)
     {
         p.fx_dly_on = p.fx_rev_on = true;
         p.fx_dly_sync = 3;
         p.fx_dly_fb = 0.55f;
         p.fx_rev_size = 1.0f;
         p.fx_rev_mix = 0.5f;
         p.master_vol = 0.303f;
     },
     false},
    {"a large room fully wet at full master",
     [] (EngineParams& p)
     {
         p.fx_rev_on = true;
         p.fx_rev_size = 0.85f;
         p.fx_rev_mix = 1.0f;
         p.master_vol = 1.0f;
     },
     false},
};

/** A chord of saws into the rack for a second, then silence as the engine hands it over: the silent path
    where it may, the full one with zeros otherwise. */
TEST (FxTails, FaintTailsAreClearedWithinMinus130DecibelsOfKeepingThem)
{
    juce::ScopedNoDenormals noDenormals;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    // As an amplitude this is 10^-6.5, about 3.2e-7 of full scale.
    const float floorOfDifference = std::pow (10.0f, -130.0f / 20.0f);
    for (const auto& c : tailCases)
    {
        SCOPED_TRACE (c.name);
        EngineParams params = defaultEngineParams();
        c.patch (params);
        FxRack clearing, keeping;
        // This rack is the reference: apart from this switch both are prepared and fed alike, so a
        // difference between the outputs comes from the clearing.
        FxRackInsideView::setClearsFaintTails (keeping, false);
        clearing.prepare (sampleRate);
        keeping.prepare (sampleRate);
        HostTransport transport;
        juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
        std::vector<float> left (blockSize), right (blockSize);
        float largestDifference = 0.0f, lastPeak = 0.0f;
        bool rested = false, keptRinging = false;
        // 2160000 samples make 8437 whole blocks; the half block left over is dropped.
        const int blocks = (int) (45.0 * sampleRate) / blockSize;
        for (int block = 0; block < blocks; ++block)
        {
            // Decided once per block, so the sound ends on a block edge: blocks 0 to 187 play,
            // 48128 samples in all.
            const bool playing = block * blockSize < (int) sampleRate;
            for (int i = 0; i < blockSize; ++i)
            {
                // Time comes from the absolute sample index, which keeps the saws continuous
                // across block edges.
                const double t = (double) (block * blockSize + i) / sampleRate;
                float x = 0.0f;
                for (const double f : {130.8, 164.8, 196.0})
                    x += playing ? 0.15f * (float) (2.0 * (t * f - std::floor (t * f)) - 1.0) : 0.0f;
                left[(size_t) i] = x;
                right[(size_t) i] = 0.8f * x;
            }
            const auto run = [&] (FxRack& rack, juce::AudioBuffer<float>& out)
            {
                // The silent path is not tried while sound is playing. When the rack declines it,
                // the full path runs on the inputs, which are zeros by then, and the return value
                // tells which path was taken.
                if (!playing && rack.processSilence (out, blockSize, params, transport))
                    return true;
                rack.process (left.data(), right.data(), out, blockSize, params, transport);
                return false;
            };
            // Each rack makes its own choice of path, so one may rest while the other still rings;
            // both buffers are compared sample by sample either way.
            const bool clearingRested = run (clearing, a);
            const bool keepingRested = run (keeping, b);
            if (block == blocks - 1)
            {
                rested = clearingRested;
                keptRinging = !keepingRested;
            }
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    // Taken over every block and both channels, the sounding second included, so
                    // clearing too early would show here as well.
                    largestDifference =
                        std::max (largestDifference, std::fabs (a.getSample (ch, i) - b.getSample (ch, i)));
                    if (block == blocks - 1)
                        lastPeak = std::max (lastPeak, std::fabs (b.getSample (ch, i)));
                }
        }
        // The 1e-30 keeps the logarithm finite for an all-zero tail, which prints as -600 dBFS.
        std::printf ("%s: tail kept at %.1f dBFS after 44 s, largest difference %.1f dBFS, %s\n", c.name,
                     20.0 * std::log10 (lastPeak + 1e-30), 20.0 * std::log10 (largestDifference + 1e-30),
                     rested ? "cleared" : "kept");
        EXPECT_LT (largestDifference, floorOfDifference);
        // Checked both ways: a tail marked false must still be running at the end, so clearing one
        // that stays above the floor fails too.
        EXPECT_EQ (rested, c.mustRest);
        if (c.mustRest)
        {
            // If the keeping rack had also come to rest, its tail would have died out by itself
            // and the clearing would not be what stopped the other.
            EXPECT_TRUE (keptRinging) << "the tail rests without clearing: this proves nothing";
        }
    }
}
} // namespace
