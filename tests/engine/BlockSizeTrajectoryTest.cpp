#include "PhraseRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace morvel;

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int64_t grid = 4096; // parameter changes and keys where every split has a block boundary

int64_t milliseconds (double ms)
{
    return (int64_t) std::llround (ms * sampleRate / 1000.0);
}

const HostSplit splits[] = {
    {"blocks of 1", 1},
    {"blocks of 7", 7},
    {"blocks of 16", 16},
    {"blocks of 64", 64},
    {"blocks of 256", 256},
    {"blocks of 4096", 4096},
    {"blocks of 256, a CC every 50 samples", 256, 50},
};

/** Mono glide from C3 to C4 on a sine, glide 0.5; the rest at its default. */
TimedPhrase monoGlide()
{
    TimedPhrase phrase;
    phrase.setUp = [] (EngineParams& p, AcidPattern&)
    {
        p.mono = true;
        p.glide = 0.5f;
        p.osc1_wave = (int32_t) Wave::Sine;
        p.osc2_level = 0.0f;
        p.sub_level = 0.0f;
    };
    phrase.midi = {{0, juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100)},
                   {grid, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)}};
    return phrase;
}

/** The acid pattern in mono at 1/32 steps of exactly 3150 samples, with slides up and down. */
TimedPhrase acidSlides()
{
    TimedPhrase phrase;
    phrase.setUp = [] (EngineParams& p, AcidPattern& pattern)
    {
        p.mono = true;
        p.arp_on = true;
        p.arp_sync = false;
        p.arp_bpm = 105.0f;
        p.arp_rate = 5; // 1/32
        p.arp_pattern = true;
        PatternBytes bytes;
        const uint8_t flags[16] = {5, 1, 7, 5, 1, 0, 5, 3, 1, 5, 5, 1, 0, 1, 7, 1};
        const int8_t semis[16] = {0, 12, -5, 7, 0, 0, 12, -12, 3, 0, 24, -7, 0, 5, 0, -2};
        for (size_t k = 0; k < 16; ++k)
        {
            bytes.stepFlags[k] = flags[k];
            bytes.stepSemis[k] = semis[k];
        }
        pattern.store (bytes);
    };
    phrase.midi = {{0, juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100)}};
    return phrase;
}

/** A held note under a cutoff and resonance jump up, then down. */
TimedPhrase cutoffJumps()
{
    TimedPhrase phrase;
    phrase.midi = {{0, juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100)}};
    phrase.changes = {{grid,
                       [] (EngineParams& p)
                       {
                           p.cutoff = 4000.0f;
                           p.resonance = 0.9f;
                       }},
                      {3 * grid, [] (EngineParams& p)
                       {
                           p.cutoff = 300.0f;
                           p.resonance = 0.1f;
                       }}};
    phrase.setUp = [] (EngineParams& p, AcidPattern&)
    {
        p.cutoff = 250.0f;
        p.resonance = 0.0f;
    };
    return phrase;
}

struct Moment
{
    float frequency, targetFrequency, cutoff, resonance;
};

Moment momentOf (const SynthEngine& engine)
{
    const auto& voice = engine.getVoices()[0];
    return {voice.frequency, voice.targetFrequency, engine.getSmoothedCutoff(),
            engine.getSmoothedResonance()};
}

/** Where the phrase stands after exactly `end` samples, played from the start as the split cuts it (the
    block that holds `end` cut short there). */
Moment momentAt (const TimedPhrase& phrase, HostSplit split, int64_t end)
{
    PhraseRun run (phrase, split, sampleRate);
    run.renderTo (end);
    return momentOf (run.getEngine());
}

/** Where the phrase stands at sample times from `from` to `to`, the phrase cut as the split says: where the
    split's own blocks end at least every millisecond, at each block end; otherwise at every millisecond,
    each from a run cut short there. */
std::vector<std::pair<int64_t, Moment>> trajectory (const TimedPhrase& phrase, HostSplit split, int64_t from,
                                                    int64_t to)
{
    std::vector<std::pair<int64_t, Moment>> moments;
    if (split.ccEvery == 0 && split.blockSize <= milliseconds (1.0))
    {
        PhraseRun run (phrase, split, sampleRate);
        while (run.getPosition() < to)
        {
            run.renderTo (run.getPosition() + 1);
            if (run.getPosition() >= from)
                moments.emplace_back (run.getPosition(), momentOf (run.getEngine()));
        }
        return moments;
    }
    for (int64_t ms = 0; from + milliseconds ((double) ms) <= to; ++ms)
    {
        const int64_t end = from + milliseconds ((double) ms);
        moments.emplace_back (end, momentAt (phrase, split, end));
    }
    return moments;
}

bool within (float value, float reference, float relative)
{
    return std::abs (value - reference) <= relative * std::abs (reference);
}

struct Case
{
    const char* name;
    TimedPhrase phrase;
    int64_t from, to;
    bool checkPitch, checkFilter;
};
} // namespace

TEST (BlockSizeFreeTime, PitchAndCutoffFollowTheSameTrajectoryWhateverTheSplit)
{
    const Case cases[] = {
        {"mono glide", monoGlide(), grid, grid + milliseconds (200.0), true, false},
        {"acid slides", acidSlides(), 0, milliseconds (400.0), true, false},
        {"cutoff and resonance up", cutoffJumps(), grid, grid + milliseconds (25.0), false, true},
        {"cutoff and resonance down", cutoffJumps(), 3 * grid, 3 * grid + milliseconds (25.0), false, true},
    };
    for (const auto& c : cases)
    {
        // Blocks of one sample: the phrase at every sample.
        const auto reference = trajectory (c.phrase, splits[0], c.from, c.to);
        const auto referenceAt = [&] (int64_t time) { return reference[(size_t) (time - c.from)].second; };
        for (const auto& split : splits)
        {
            SCOPED_TRACE (std::string (c.name) + ", " + split.name);
            const auto moments = trajectory (c.phrase, split, c.from, c.to);
            ASSERT_GE (moments.size(), (size_t) ((c.to - c.from) / milliseconds (1.0)));
            int compared = 0, failures = 0;
            for (const auto& [time, b] : moments)
            {
                if (failures >= 5)
                    break;
                const Moment a = referenceAt (time);
                const double ms = (double) (time - c.from) * 1000.0 / sampleRate;
                // A generated note may start a sample apart between splits: compare while both play it.
                if (c.checkPitch && a.targetFrequency == b.targetFrequency)
                {
                    ++compared;
                    if (!within (b.frequency, a.frequency, 0.005f))
                    {
                        ++failures;
                        ADD_FAILURE()
                            << "pitch at " << ms << " ms: " << b.frequency << " Hz against " << a.frequency;
                    }
                }
                if (c.checkFilter)
                {
                    ++compared;
                    if (!within (b.cutoff, a.cutoff, 0.005f) || !within (b.resonance, a.resonance, 0.005f))
                    {
                        ++failures;
                        ADD_FAILURE() << "filter at " << ms << " ms: " << b.cutoff << " Hz, " << b.resonance
                                      << " against " << a.cutoff << " Hz, " << a.resonance;
                    }
                }
            }
            EXPECT_GE (compared, (int) moments.size() * 95 / 100) << "too few moments compared";
        }
    }
}

TEST (BlockSizeFreeTime, TheTrajectoryMovesAsItsTimeConstantsSay)
{
    // The split-free trajectories are the continuous one-poles: glide 0.5 is 0.3 s x 0.35, the smoothing
    // a quarter of the way every 16 samples.
    const float c3 = noteFrequency (48), c4 = noteFrequency (60);
    for (const auto& split : splits)
    {
        SCOPED_TRACE (split.name);
        const int64_t after = milliseconds (10.0);
        const Moment glide = momentAt (monoGlide(), split, grid + after);
        const float expectedHz = c4 - (c4 - c3) * (float) std::exp (-(double) after / (0.105 * sampleRate));
        EXPECT_NEAR (glide.frequency, expectedHz, 0.001f * expectedHz);

        const Moment jump = momentAt (cutoffJumps(), split, grid + 100);
        const double remaining = std::pow (0.75, 100.0 / 16.0);
        EXPECT_NEAR (jump.cutoff, 4000.0 - (4000.0 - 250.0) * remaining, 0.001 * 4000.0);
        EXPECT_NEAR (jump.resonance, 0.9 - 0.9 * remaining, 0.001);
    }
}

TEST (BlockSizeFreeTime, PrintsTheGlideTenMillisecondsIn)
{
    // The figure of the issue: the glide's frequency 10 ms after the second key, per split.
    for (const auto& split : splits)
    {
        const Moment m = momentAt (monoGlide(), split, grid + milliseconds (10.0));
        std::printf ("glide C3 -> C4 at 10 ms, %-38s %.2f Hz\n", split.name, (double) m.frequency);
        EXPECT_GT (m.frequency, noteFrequency (48));
    }
}
