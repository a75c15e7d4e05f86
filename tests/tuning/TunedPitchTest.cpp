/*
 * Plays keys on a real engine and checks the pitch that is heard, not just the frequency table
 * behind it. Each tuning is built from scale and mapping text, published to the engine's shared
 * tuning and picked up when a block is rendered, so publishing or clearing has to come before the
 * block meant to use it. The pitch is then measured on the recorded samples or read from the
 * playing voice.
 */
#include "../engine/EngineTestHarness.h"
#include "TuningFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace morvel;

using namespace tuning_fixtures;

namespace
{
/** A bare sine through an open filter: its zero crossings give the pitch. */
EngineParams pureSine()
{
    EngineParams p = defaultEngineParams();
    p.osc1_wave = 3;
    p.osc1_level = 1.0f;
    // Any second source would add its own zero crossings or shift those of the sine.
    p.osc2_level = p.osc3_level = p.sub_level = p.noise_level = 0.0f;
    p.uni_detune = 0.0f;
    p.cutoff = 18000.0f;
    p.resonance = p.env_amt = p.key_track = 0.0f;
    // Full sustain holds the level for the whole measurement.
    p.a_sustain = 1.0f;
    p.lfo1_depth = p.lfo2_depth = 0.0f;
    p.arp_on = p.fx_od_on = p.fx_fuzz_on = p.fx_dly_on = p.fx_rev_on = false;
    p.mono = false;
    return p;
}

/** Frequency from the rising zero crossings of x, interpolated between samples. */
double measuredHz (const std::vector<float>& x, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 0; i + 1 < x.size(); ++i)
        if (x[i] < 0.0f && x[i + 1] >= 0.0f)
        {
            // Where the straight line between the two samples meets zero: -0.25 followed by 0.75
            // gives i + 0.25.
            const double t = (double) i + (double) x[i] / ((double) x[i] - (double) x[i + 1]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    // n crossings enclose n - 1 periods; with fewer than two there is no period, and the division
    // would be by zero.
    return crossings > 1 ? (crossings - 1) * sampleRate / (last - first) : 0.0;
}

/** Plays key for two seconds and measures the last 1.5; an empty result means no sound. */
std::vector<float> playKey (EngineHarness& rig, int key)
{
    rig.noteOn (key, 100);
    std::vector<float> out;
    // Makes 172 blocks and drops the first 43, about half a second, to keep the attack out; 129 *
    // 512 = 66048 samples remain.
    for (int b = 0; b < 2 * 44100 / 512; ++b)
    {
        rig.block (512);
        if (b >= 43)
            out.insert (out.end(), rig.buffer.getReadPointer (0), rig.buffer.getReadPointer (0) + 512);
    }
    // The release is rendered but not recorded, so its fading tail stays out of the result.
    rig.noteOff (key);
    for (int b = 0; b < 200; ++b)
        rig.block (512);
    return out;
}

double peak (const std::vector<float>& x)
{
    float m = 0.0f;
    for (const float v : x)
        m = std::max (m, std::fabs (v));
    return m;
}
} // namespace

TEST (TunedPitch, RenderedKeysSoundWithinATenthOfACentOfTheScale)
{
    constexpr double c4 = 261.6255653005986;
    // The mapping pins key 69 to 440 Hz and A is 5/3 of C, so this C is 264 Hz rather than 261.63.
    const double justC = 440.0 * 3.0 / 5.0;
    struct Case
    {
        const char* name;
        std::string scl, kbm;
        int key;
        double hz;
    };
    const Case cases[] = {
        {"12-TET", twelveEqual, "", 69, 440.0},
        {"12-TET low", twelveEqual, "", 36, c4 / 2.0 / 2.0},
        {"19-TET", nineteenEqual(), "", 65, c4 * std::exp2 (5.0 / 19.0)},
        {"19-TET below", nineteenEqual(), "", 50, c4 * std::exp2 (-10.0 / 19.0)},
        {"just major third", justMajor12, "", 64, c4 * 5.0 / 4.0},
        {"just minor seventh", justMajor12, "", 82, c4 * 2.0 * 9.0 / 5.0},
        {"mapped white key E", justDiatonic7, whiteKeysMapping, 64, justC * 5.0 / 4.0},
        {"mapped white key A", justDiatonic7, whiteKeysMapping, 69, 440.0},
        {"mapped white key B below", justDiatonic7, whiteKeysMapping, 59, justC * 15.0 / 16.0},
    };
    for (const auto& c : cases)
    {
        EngineHarness rig;
        rig.params = pureSine();
        const auto tuning = noteFrequenciesFromFiles (c.scl, c.kbm);
        ASSERT_TRUE (tuning.ok) << tuning.message;
        rig.engine.getSharedTuning().publish (tuning.hz);
        const double hz = measuredHz (playKey (rig, c.key), 44100.0);
        // A silent key measures 0 Hz, whose log2 is minus infinity, so silence fails here too.
        EXPECT_NEAR (1200.0 * std::log2 (hz / c.hz), 0.0, 0.1) << c.name << ": " << hz << " Hz";
    }
}

TEST (TunedPitch, KeysTheMappingSkipsStaySilent)
{
    EngineHarness rig;
    rig.params = pureSine();
    rig.engine.getSharedTuning().publish (noteFrequenciesFromFiles (justDiatonic7, whiteKeysMapping).hz);
    EXPECT_EQ (peak (playKey (rig, 61)), 0.0);
    EXPECT_EQ (rig.engine.activeVoiceCount(), 0);
    // Key 62 is mapped; hearing it on the same rig shows that the mapping silenced key 61, not the
    // setup.
    EXPECT_GT (peak (playKey (rig, 62)), 0.01);
}

TEST (TunedPitch, WithoutATuningOrAfterAResetTheOutputIsTwelveToneEqualBitForBit)
{
    // Both variants render the same blocks and notes, the first 64 samples included, so publishing
    // and clearing are the only difference.
    auto render = [] (bool tuneThenReset)
    {
        EngineHarness rig;
        rig.params = defaultEngineParams();
        if (tuneThenReset)
            rig.engine.getSharedTuning().publish (noteFrequenciesFromFiles (nineteenEqual(), "").hz);
        rig.block (64); // the tuned table reaches the engine
        if (tuneThenReset)
            rig.engine.getSharedTuning().clear();
        std::vector<float> out;
        for (int b = 0; b < 40; ++b)
        {
            if (b % 10 == 0)
                rig.noteOn (48 + b, 100, 17);
            rig.block (256);
            out.insert (out.end(), rig.buffer.getReadPointer (1), rig.buffer.getReadPointer (1) + 256);
        }
        return out;
    };
    EXPECT_EQ (render (false), render (true));
}

TEST (TunedPitch, ATuningTakesEffectAtTheNextBlockAndAResetReturnsToTwelveToneEqual)
{
    EngineHarness rig;
    rig.params = pureSine();
    rig.engine.getSharedTuning().publish (noteFrequenciesFromFiles (nineteenEqual(), "").hz);
    rig.noteOn (61);
    rig.block (64);
    // Stops the test here, since a negative result must not be used as a voice index below.
    ASSERT_GE (rig.voicePlaying (61), 0);
    EXPECT_FLOAT_EQ (rig.voice (rig.voicePlaying (61)).targetFrequency,
                     (float) (261.6255653005986 * std::exp2 (1.0 / 19.0)));
    rig.engine.getSharedTuning().clear();
    // Key 61 is still held, so the reset is checked on a note that starts after it.
    rig.noteOn (62);
    rig.block (64);
    EXPECT_EQ (rig.voice (rig.voicePlaying (62)).targetFrequency, noteFrequency (62));
}
