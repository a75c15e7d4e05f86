/*
 * Checks the effect stages one by one and then chained together in FxRack. The rack tests feed
 * signals through runRack, which cuts them into blocks, and several compare the output bit for bit
 * with a TubeStage and DcBlocker run by hand. A rack keeps its delay lines, blockers, gain and
 * display values between process calls, so tests that continue a signal reuse the same rack, and
 * tests that need a known start prepare a new one. The delay tests also check the tempo and
 * read-position helpers on their own, with inputs chosen at the limits.
 */
#include "engine/fx/FxRack.h"
#include "SpectrumTools.h"
#include "engine/EngineRandom.h"
#include "engine/SoftClip.h"
#include "engine/fx/Fuzz.h"
#include "engine/fx/MasterLimiter.h"
#include "engine/fx/Overdrive.h"
#include "engine/fx/TubeStage.h"
#include "params/EngineParamsFromTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace morvel;

namespace
{
EngineParams allEffectsOff()
{
    EngineParams p = defaultEngineParams();
    p.fx_od_on = p.fx_fuzz_on = p.fx_dly_on = p.fx_rev_on = false;
    return p;
}

/** Runs a rack over whole input signals in blocks; returns the channels it wrote. */
struct RackRun
{
    std::vector<float> left, right;
};

// The rack is taken by reference and keeps its state, so a second call continues where the first
// one stopped. Both inputs must be equally long, since the loop is governed by inLeft alone. With
// one channel the rack still receives both inputs, but run.right stays empty.
RackRun runRack (FxRack& rack, const std::vector<float>& inLeft, const std::vector<float>& inRight,
                 const EngineParams& params, int channels = 2, int blockSize = 256,
                 const HostTransport& transport = {})
{
    RackRun run;
    juce::AudioBuffer<float> buffer (channels, blockSize);
    for (size_t pos = 0; pos < inLeft.size(); pos += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, inLeft.size() - pos);
        // The last block may be shorter: 1000 samples in blocks of 256 end with one of 232. The
        // final argument avoids reallocating when the buffer shrinks.
        buffer.setSize (channels, n, false, false, true);
        buffer.clear();
        rack.process (inLeft.data() + pos, inRight.data() + pos, buffer, n, params, transport);
        for (int i = 0; i < n; ++i)
        {
            run.left.push_back (buffer.getSample (0, i));
            if (channels > 1)
                run.right.push_back (buffer.getSample (1, i));
        }
    }
    return run;
}

// The seed is a by-value copy that the generator advances, so the same seed gives the same signal
// on each call and the caller's value does not change.
std::vector<float> noise (size_t n, float level, uint32_t seed)
{
    std::vector<float> x (n);
    for (auto& v : x)
        v = level * nextEngineRandom (seed);
    return x;
}
} // namespace

TEST (SoftClip, FixedPointsAndLimits)
{
    EXPECT_EQ (softClip3 (0.0f), 0.0f);
    EXPECT_EQ (softClip3 (3.0f), 1.0f);
    EXPECT_EQ (softClip3 (-3.0f), -1.0f);
    EXPECT_EQ (softClip3 (1000.0f), 1.0f);
    EXPECT_EQ (softClip3 (-std::numeric_limits<float>::infinity()), -1.0f);
    // The curve x(27 + x²) / (27 + 9x²) gives 28/36 at 1 and exactly 1 at 3, which is where the
    // clipping to full scale begins.
    EXPECT_FLOAT_EQ (softClip3 (1.0f), 28.0f / 36.0f);
    // The slope at the origin is one, so small signals pass at their original level.
    EXPECT_NEAR (softClip3 (1e-4f) / 1e-4f, 1.0f, 1e-6f);
}

TEST (TubeStage, FullScaleInputWithNoDriveOrWarmthIsTwoSoftClips)
{
    EngineParams p = allEffectsOff();
    p.tube_drive = 0.0f;
    p.tube_warmth = 0.0f;
    const TubeStage tube (p);
    DcBlocker dc;
    const float first = tube.process (1.0f, dc);
    // Exact equality also shows that a fresh DC blocker passes its first sample unchanged. By
    // numbers: the first clip turns 1 into 0.778 and the second turns that into 0.662.
    EXPECT_EQ (first, softClip3 (softClip3 (1.0f)));
    EXPECT_NEAR (first, 0.662f, 0.0005f);
    float last = first;
    for (int i = 0; i < 20000; ++i)
        last = tube.process (1.0f, dc);
    EXPECT_LT (std::fabs (last), 1e-6f); // the DC blocker removes the constant part
}

TEST (FxRack, SilenceGivesExactSilenceWithEveryEffectOn)
{
    for (const float warmth : {0.0f, 0.5f, 1.0f})
    {
        EngineParams p = defaultEngineParams();
        p.tube_warmth = warmth;
        p.tube_drive = 1.0f;
        p.fx_od_on = p.fx_fuzz_on = p.fx_dly_on = p.fx_rev_on = true;
        FxRack rack;
        rack.prepare (48000.0);
        const std::vector<float> silence (4096, 0.0f);
        const auto run = runRack (rack, silence, silence, p);
        // The comparison is exact on purpose: a constant offset left over from one of the
        // nonlinear stages would fail here even if it were far too small to hear.
        EXPECT_EQ (run.left, silence) << warmth;
        EXPECT_EQ (run.right, silence) << warmth;
        EXPECT_EQ (rack.outputPeak.load(), 0.0f);
    }
}

TEST (MasterLimiter, PassesQuietSamplesAndNeverReachesOne)
{
    EXPECT_EQ (master_limiter::limit (0.5f), 0.5f);
    EXPECT_EQ (master_limiter::limit (-0.69f), -0.69f);
    // 0.7 is the threshold itself and still passes unchanged; the bend starts above it.
    EXPECT_EQ (master_limiter::limit (0.5f * 1.4f), 0.7f);
    for (const float v : {0.71f, 1.0f, 2.0f, 3.4f, 5.0f, 10.0f, 1e6f, std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::infinity()})
    {
        // The largest float and infinity are in the list because a curve that divides by its input
        // could return NaN there, and NaN fails these comparisons. The curve must also be odd, so
        // both polarities are limited alike.
        const float up = master_limiter::limit (v), down = master_limiter::limit (-v);
        EXPECT_LT (up, 1.0f) << v;
        EXPECT_GE (up, 0.7f) << v;
        EXPECT_EQ (down, -up) << v;
    }
    // Monotonic over the bend.
    float previous = 0.0f;
    // The range runs from the unchanged region through the bend into near saturation. Each result
    // is compared with the one before it, so a downward step where two pieces of the curve meet
    // would be found.
    for (float v = 0.0f; v < 12.0f; v += 0.001f)
    {
        const float y = master_limiter::limit (v);
        EXPECT_GE (y, previous);
        previous = y;
    }
}

TEST (FxRack, MasterGainStartsAtItsTargetThenGlides)
{
    EngineParams p = allEffectsOff();
    p.master_vol = 0.25f; // gain 0.35, well below the limiter threshold for this input
    p.tube_drive = p.tube_warmth = 0.0f;
    FxRack rack;
    rack.prepare (44100.0);
    // A small constant input: after the DC blocker the tube output decays slowly, which is fine here
    // since the ratio output / tube output is the master gain.
    const std::vector<float> in (1, 0.01f);
    const auto first = runRack (rack, in, in, p);
    // The reference tube stage uses its own blocker, which must be kept for the second sample as
    // well, because the rack's blocker also carries on between the two runs.
    const TubeStage tube (p);
    DcBlocker dc;
    const float tubeOut = tube.process (0.01f, dc);
    // The very first sample already has the full gain of 0.35: a newly prepared rack does not fade
    // in from zero.
    EXPECT_FLOAT_EQ (first.left[0], tubeOut * 1.4f * 0.25f);

    p.master_vol = 0.5f;
    const auto second = runRack (rack, in, in, p);
    // The target moves from 0.35 to 0.7, and one sample covers 1 % of the 0.35 between them, so
    // the expected gain is 0.3535.
    float gain = 1.4f * 0.25f;
    gain += (1.4f * 0.5f - gain) * 0.01f; // 1 % of the remaining difference per sample
    EXPECT_FLOAT_EQ (second.left[0], tube.process (0.01f, dc) * gain);
}

TEST (FxRack, LimitedOutputStaysBelowOneForHugeInput)
{
    EngineParams p = defaultEngineParams();
    p.master_vol = 1.0f;
    p.tube_drive = 1.0f;
    p.fx_dly_on = p.fx_rev_on = true;
    p.fx_dly_fb = 0.92f;
    p.fx_dly_mix = 1.0f;
    p.fx_rev_mix = 1.0f;
    FxRack rack;
    rack.prepare (44100.0);
    // The noise is scaled by 50, far beyond full scale, and the delay feeds back at 0.92, so the
    // level has every chance to build up before the limiter.
    const auto in = noise (44100, 50.0f, 7);
    const auto run = runRack (rack, in, in, p);
    for (size_t i = 0; i < run.left.size(); ++i)
    {
        ASSERT_LT (std::fabs (run.left[i]), 1.0f) << i;
        ASSERT_LT (std::fabs (run.right[i]), 1.0f) << i;
    }
}

TEST (FxRack, DisplayValuesDecayPerBlockWithSilence)
{
    FxRack rack;
    rack.prepare (48000.0);
    EXPECT_EQ (rack.tubeGlow.load(), 0.4f);
    EngineParams p = allEffectsOff();
    const auto loud = noise (512, 0.5f, 3);
    // The block size equals the signal length, so each runRack call is exactly one process call
    // and therefore one decay step of the display values.
    runRack (rack, loud, loud, p, 2, 512);
    const float peak = rack.outputPeak.load();
    ASSERT_GT (peak, 0.0f);
    const std::vector<float> silence (512, 0.0f);
    float glow = rack.tubeGlow.load();
    float expectedPeak = peak;
    for (int block = 0; block < 5; ++block)
    {
        runRack (rack, silence, silence, p, 2, 512);
        // The tube DC blocker still rings a little after the noise; only an upper bound is exact.
        glow = 0.85f * glow;
        // The held peak may lose 8 % per block: after five silent blocks at most about 66 % of the
        // starting peak may remain.
        expectedPeak = 0.92f * expectedPeak;
        EXPECT_LE (rack.outputPeak.load(), std::max (expectedPeak, 0.05f));
    }
    FxRack fresh;
    fresh.prepare (48000.0);
    float expectedGlow = 0.4f;
    for (int block = 0; block < 4; ++block)
    {
        runRack (fresh, silence, silence, p, 2, 512);
        // This follows the same smoothing with a target of zero, so the values run 0.4, 0.34,
        // 0.289 and so on. The test compares for equality, so the arithmetic here has to round
        // like the rack's own.
        expectedGlow = 0.85f * expectedGlow + 0.15f * 0.0f;
        EXPECT_EQ (fresh.tubeGlow.load(), expectedGlow);
        EXPECT_EQ (fresh.outputPeak.load(), 0.0f);
    }
    fresh.prepare (44100.0);
    EXPECT_EQ (fresh.tubeGlow.load(), expectedGlow); // kept across prepare
}

TEST (FxRack, ScopeRingHoldsTheLast512LeftSamplesOldestAtTheWriteIndex)
{
    FxRack rack;
    rack.prepare (44100.0);
    EngineParams p = allEffectsOff();
    const auto in = noise (1000, 0.3f, 11);
    const auto inRight = noise (1000, 0.3f, 12);
    const auto run = runRack (rack, in, inRight, p, 2, 100);
    const int w = rack.scopeWriteIndex.load();
    // Sample i is stored in slot i % 512. After 1000 samples the next slot to write is 488, which
    // still holds sample 488, the oldest of the last 512.
    EXPECT_EQ (w, 1000 % 512);
    // Walking on from the write index meets the samples in time order: slots 488 to 511 hold
    // samples 488 to 511, then slots 0 to 487 hold samples 512 to 999. The right input is
    // different noise, so a ring fed from the wrong side would not match.
    for (int j = 0; j < 512; ++j)
        ASSERT_EQ (rack.scopeRing[(size_t) ((w + j) % 512)].load(), run.left[1000 - 512 + (size_t) j]) << j;
}

TEST (FxRack, MonoBufferGetsTheLeftResultWithTheDelayStillCrossFeeding)
{
    EngineParams p = defaultEngineParams();
    p.fx_dly_on = p.fx_rev_on = true;
    p.fx_dly_time = 0.05f;
    p.fx_dly_mix = 0.8f;
    p.fx_dly_fb = 0.8f;
    const std::vector<float> silentLeft (30000, 0.0f);
    // Only the first 2000 samples of the right side carry noise and the left side is silent, so
    // sound in the left output can only have crossed over inside the effects.
    auto rightOnly = noise (30000, 0.4f, 5);
    std::fill (rightOnly.begin() + 2000, rightOnly.end(), 0.0f);

    FxRack mono, stereoNoReverb;
    mono.prepare (44100.0);
    stereoNoReverb.prepare (44100.0);
    const auto monoRun = runRack (mono, silentLeft, rightOnly, p, 1);
    // The reference is a stereo run without reverb. If the mono run applied reverb, or handled the
    // delay differently, the left channels could not be equal bit for bit.
    EngineParams noReverb = p;
    noReverb.fx_rev_on = false;
    const auto stereoRun = runRack (stereoNoReverb, silentLeft, rightOnly, noReverb, 2);

    ASSERT_EQ (monoRun.left.size(), stereoRun.left.size());
    EXPECT_EQ (monoRun.left, stereoRun.left); // reverb skipped, everything else identical
    double energy = 0.0;
    for (float v : monoRun.left)
        energy += (double) v * v;
    EXPECT_GT (energy, 1.0); // the right input reaches the left output through the cross feedback
}

TEST (Delay, PingPongAlternatesSidesEveryDelayTime)
{
    // Smoothed time starts at 0.3 s, the target here: repeats near 0.3 s (+-0.5 ms wobble).
    const double sr = 48000.0;
    PingPongDelay delay;
    delay.prepare (sr);
    const size_t n = (size_t) (sr * 1.0);
    std::vector<float> left (n, 0.0f), right (n, 0.0f);
    // A single unit impulse enters on the left. At 48 kHz a delay of 0.3 s is 14400 samples, so
    // repeats are due near 14400 on the left, 28800 on the right and 43200 on the left, all inside
    // the one second rendered.
    for (size_t i = 0; i < n; ++i)
    {
        float l = i == 0 ? 1.0f : 0.0f, r = 0.0f;
        delay.process (l, r, 0.3f, 0.9f, 1.0f);
        left[i] = l;
        right[i] = r;
    }
    // The window widens with the number of the repeat: 100 samples each way around 14400, 200
    // around 28800 and 300 around 43200. The integer division centre / 14400 yields that number,
    // so centre has to be a multiple of 14400.
    const auto energyAround = [] (const std::vector<float>& x, size_t centre)
    {
        double e = 0.0;
        // The 0.45 Hz wobble shifts each repeat by up to 24 samples, and the shifts add up.
        for (size_t i = centre - 100 * (centre / 14400); i < centre + 100 * (centre / 14400); ++i)
            e += (double) x[i] * x[i];
        return e;
    };
    const size_t d = 14400;
    EXPECT_GT (energyAround (left, d), 0.5);
    // The side whose turn it is not must be practically empty, which is what tells a ping-pong
    // delay from two parallel ones.
    EXPECT_LT (energyAround (right, d), 1e-12);
    EXPECT_GT (energyAround (right, 2 * d), 0.1);
    EXPECT_LT (energyAround (left, 2 * d), 1e-12);
    EXPECT_GT (energyAround (left, 3 * d), 0.01);
    EXPECT_LT (energyAround (right, 3 * d), 1e-12);
}

TEST (Delay, SyncedAndLimitedTimes)
{
    struct Case
    {
        int sync;
        bool hostSync;
        bool hostHasTempo;
        double hostBpm;
        float arpBpm;
        float freeTime;
        float expected;
    };
    // A synced time is 60 / bpm times the length in beats: 1/8D is 0.75 beats, so 50 bpm gives 1.2
    // s x 0.75 = 0.9 s. Results are held between 0.01 and 2.4 s, and a tempo of zero or NaN ends
    // at the upper limit.
    const Case cases[] = {
        {3, true, true, 120.0, 128.0f, 0.33f, 0.5f},   // 1/4 at host 120
        {2, false, true, 120.0, 50.0f, 0.33f, 0.9f},   // 1/8D at 50 (own tempo)
        {3, true, true, 20.0, 128.0f, 0.33f, 2.4f},    // 1/4 at 20 is 3 s: limited
        {3, true, true, 0.0, 128.0f, 0.33f, 2.4f},     // tempo 0
        {1, true, false, 200.0, 120.0f, 0.33f, 0.25f}, // no host tempo: own tempo
        {4, false, false, 120.0, 120.0f, 0.33f, 0.125f},
        {0, true, true, 120.0, 120.0f, 0.33f, 0.33f}, // free
        {0, false, false, 120.0, 120.0f, 0.001f, 0.01f},
        {4, true, true, 12000.0, 120.0f, 0.33f, 0.01f},
        {3, true, true, std::numeric_limits<double>::quiet_NaN(), 120.0f, 0.33f, 2.4f},
    };
    for (const auto& c : cases)
    {
        EngineParams p = defaultEngineParams();
        p.fx_dly_sync = c.sync;
        // The host's tempo counts only if this switch is on and the transport reports a tempo;
        // otherwise arp_bpm is used. fx_dly_sync separately picks the note length, with 0 meaning
        // the free time.
        p.arp_sync = c.hostSync;
        p.arp_bpm = c.arpBpm;
        p.fx_dly_time = c.freeTime;
        HostTransport t;
        t.hasTempo = c.hostHasTempo;
        t.bpm = c.hostBpm;
        EXPECT_FLOAT_EQ (delayTargetSeconds (p, t), c.expected) << "sync " << c.sync << " bpm " << c.hostBpm;
    }
}

TEST (Delay, ReadPositionStaysInsideTheLine)
{
    const int n = 114660; // 2.6 s at 44.1 kHz
    struct Case
    {
        int w;
        float d;
        int i0, i1;
    };
    // The position is w - d, wrapped into the line: 100 - 10.5 = 89.5 reads between 89 and 90, and
    // 0 - 1 wraps to n - 1, whose upper neighbour wraps to 0.
    const Case cases[] = {
        {100, 10.5f, 89, 90},
        {0, 1.0f, n - 1, 0},
        {5, 5.0f, 0, 1},
        // w - d is a hair below zero; adding n rounds to exactly n in float.
        {5, std::nextafter (5.0f, 6.0f), 0, 1},
        {1, std::nextafter (1.0f, 2.0f), 0, 1},
        {40000, std::nextafter (40000.0f, 50000.0f), 0, 1},
        {3, (float) (n - 3), 6, 7},
    };
    for (const auto& c : cases)
    {
        const auto read = delayReadPosition (c.w, c.d, n);
        EXPECT_EQ (read.i0, c.i0) << c.w << " " << c.d;
        EXPECT_EQ (read.i1, c.i1) << c.w << " " << c.d;
        EXPECT_GE (read.frac, 0.0f);
        EXPECT_LT (read.frac, 1.0f);
    }
    // Sweep every write position against distances just above whole numbers.
    for (int w = 0; w < 64; ++w)
        for (float d = 1.0f; d < 64.0f; d += 1.0f)
        {
            // Near 114660 neighbouring floats are 1/128 apart, so when w equals the whole number
            // d, the tiny negative difference vanishes on adding n. An index of n would read one
            // past the end of the line.
            const auto read = delayReadPosition (w, std::nextafter (d, 100.0f), n);
            ASSERT_GE (read.i0, 0);
            ASSERT_LT (read.i0, n);
            ASSERT_LT (read.i1, n);
        }
}

TEST (Fuzz, AsymmetricSwingAndSilenceStaysSilent)
{
    EngineParams p = defaultEngineParams();
    p.fx_fuzz_gain = 1.0f;
    p.fx_fuzz_level = 1.0f;
    const Fuzz fuzz (p);
    // With fx_fuzz_level at 1 the output gain is 0.35 + 0.9 = 1.25, so the loudest outputs are
    // about 0.95 on the positive side and -0.875 on the negative side.
    const float level = 0.35f + 0.9f;
    EXPECT_EQ (fuzz.process (0.0f), 0.0f);
    EXPECT_GT (fuzz.process (0.001f), 0.0f);
    EXPECT_LT (fuzz.process (-0.001f), 0.0f);
    // Fully driven, the positive side saturates at 1.15 x (1 - offset), about 0.76 (under the 0.85 limit);
    // the negative side would reach -1.54 and is cut at -0.7.
    EXPECT_EQ (fuzz.process (1.0f), 1.15f * (1.0f - fuzz.offset) * level);
    EXPECT_EQ (fuzz.process (-1.0f), -0.7f * level);
    // Even an input of -0.05 reaches the negative limit at full gain, so the wave is cut almost
    // from its zero crossing.
    EXPECT_EQ (fuzz.process (-0.05f), -0.7f * level);
    EXPECT_NEAR (fuzz.offset, 0.3378f, 0.0001f);
}

TEST (Overdrive, ToneCoefficientRange)
{
    EngineParams p = defaultEngineParams();
    p.fx_od_tone = 0.0f;
    EXPECT_EQ (Overdrive (p).toneCoeff, 0.04f);
    p.fx_od_tone = 1.0f;
    // The coefficient runs from 0.04 to 0.79 as the tone goes from 0 to 1. It stays below 1, so
    // even the brightest setting keeps some smoothing.
    EXPECT_FLOAT_EQ (Overdrive (p).toneCoeff, 0.79f);
    p.fx_od_drive = 1.0f;
    EXPECT_EQ (Overdrive (p).gain, 15.0f);
}

TEST (FxRack, AllSwitchesOffPassTheTubeStageToTheMaster)
{
    EngineParams p = allEffectsOff();
    p.master_vol = 0.5f; // gain 0.7; the input is small enough to stay below the limiter
    FxRack rack;
    rack.prepare (44100.0);
    const auto inL = noise (2048, 0.05f, 21), inR = noise (2048, 0.05f, 22);
    const auto run = runRack (rack, inL, inR, p);
    const TubeStage tube (p);
    // Each channel needs its own blocker, because the inputs differ and the blocker remembers
    // earlier samples.
    DcBlocker dcL, dcR;
    for (size_t i = 0; i < inL.size(); ++i)
    {
        // Exact equality works across 2048 samples because the gain starts at its target of 1.4 x
        // 0.5 = 0.7 and, with unchanged parameters, has nothing left to glide towards.
        ASSERT_EQ (run.left[i], tube.process (inL[i], dcL) * 0.7f) << i;
        ASSERT_EQ (run.right[i], tube.process (inR[i], dcR) * 0.7f) << i;
    }
}
