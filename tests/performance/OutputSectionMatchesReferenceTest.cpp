// The output section's shortcuts must give exactly what the full per-sample path gives: the reverb written
// out against the framework's own, and silent blocks skipped at rest against the same blocks computed.

#include "engine/SynthEngine.h"
#include "engine/fx/Fuzz.h"
#include "engine/fx/Overdrive.h"
#include "engine/fx/RoomReverb.h"
#include "engine/fx/TubeStage.h"
#include "tests/support/FxRackInsideView.h"
#if !MORVEL_PORTABLE
#include "engine/simd/LaneSse2.h"
#endif
#include "params/EngineParamsFromTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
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

struct ReverbCase
{
    const char* name;
    double sampleRate;
    int blockSize;
    float roomSize, damping, wetLevel, width, freezeMode;
    bool flushDenormals; ///< as the processor runs it
};

const ReverbCase reverbCases[] = {
    {"engine settings, 48 kHz", 48000.0, 256, 0.635f, 0.5f, 0.066f, 1.0f, 0.0f, true},
    {"engine settings, 48 kHz, denormals kept", 48000.0, 1024, 0.635f, 0.5f, 0.066f, 1.0f, 0.0f, false},
    {"largest room, no damping, 44.1 kHz, odd blocks", 44100.0, 77, 0.95f, 0.0f, 0.33f, 1.0f, 0.0f, true},
    {"smallest room, full damping, narrow, 96 kHz", 96000.0, 5, 0.25f, 1.0f, 0.2f, 0.3f, 0.0f, false},
    {"frozen, 22.05 kHz", 22050.0, 32, 0.5f, 0.5f, 0.33f, 1.0f, 1.0f, true},
    {"one sample at a time, 48 kHz", 48000.0, 1, 0.5f, 0.3f, 0.33f, 1.0f, 0.0f, true},
    // Lines that wrap inside a group of samples, a shortest line of exactly four slots, and lines too
    // short for one group.
    {"short lines, 1 kHz", 1000.0, 13, 0.8f, 0.2f, 0.33f, 0.7f, 0.0f, true},
    {"four-slot lines, 800 Hz", 800.0, 64, 0.8f, 0.2f, 0.33f, 1.0f, 0.0f, true},
    {"lines shorter than four slots, 300 Hz", 300.0, 16, 0.8f, 0.2f, 0.33f, 1.0f, 0.0f, true},
};

/** Every lane type the processor runs (a narrower one where it lacks a wider): one sample at a time, SSE2
    tiles, AVX2 tiles with both channels side by side. */
TEST (OutputSectionMatchesReference, ReverbGivesTheFrameworksSamples)
{
    for (const auto isa : {LaneIsa::Float, LaneIsa::Sse2, LaneIsa::Avx2})
        for (const auto& c : reverbCases)
        {
            SCOPED_TRACE (std::string (c.name) + ", lanes " + std::to_string ((int) isa));
            std::optional<juce::ScopedNoDenormals> flush;
            if (c.flushDenormals)
                flush.emplace();
            juce::Reverb framework;
            RoomReverb ours;
            ours.setLaneIsa (isa);
            framework.setSampleRate (c.sampleRate);
            ours.setSampleRate (c.sampleRate);
            juce::Random random (42);
            std::vector<float> frameworkLeft ((size_t) c.blockSize), frameworkRight ((size_t) c.blockSize);
            std::vector<float> oursLeft ((size_t) c.blockSize), oursRight ((size_t) c.blockSize);
            const int blocks = (int) (3.0 * c.sampleRate) / c.blockSize;
            for (int b = 0; b < blocks; ++b)
            {
                // Settings that move (the gains, damping and feedback glide), bursts of noise and silences
                // between them.
                juce::Reverb::Parameters p;
                p.roomSize = (b / 30) % 2 == 0 ? c.roomSize : 0.6f * c.roomSize;
                p.damping = (b / 50) % 2 == 0 ? c.damping : 1.0f - c.damping;
                p.wetLevel = (b / 40) % 2 == 0 ? c.wetLevel : 0.5f * c.wetLevel;
                p.dryLevel = 0.5f;
                p.width = c.width;
                p.freezeMode = c.freezeMode;
                framework.setParameters (p);
                ours.setParameters (p);
                const bool loud = (b * c.blockSize / (int) (0.25 * c.sampleRate)) % 3 == 0;
                for (size_t i = 0; i < (size_t) c.blockSize; ++i)
                {
                    frameworkLeft[i] = oursLeft[i] = loud ? random.nextFloat() * 2.0f - 1.0f : 0.0f;
                    frameworkRight[i] = oursRight[i] = loud ? random.nextFloat() * 2.0f - 1.0f : 0.0f;
                }
                framework.processStereo (frameworkLeft.data(), frameworkRight.data(), c.blockSize);
                ours.processStereo (oursLeft.data(), oursRight.data(), c.blockSize);
                for (size_t i = 0; i < (size_t) c.blockSize; ++i)
                {
                    ASSERT_EQ (bitsOf (frameworkLeft[i]), bitsOf (oursLeft[i]))
                        << "block " << b << " sample " << i;
                    ASSERT_EQ (bitsOf (frameworkRight[i]), bitsOf (oursRight[i]))
                        << "block " << b << " sample " << i;
                }
            }
        }
}

#if !MORVEL_PORTABLE
/** The curves four samples at a time in vector lanes against the one-sample form: a fine sweep through and
    beyond the clipping points, the points themselves, zeros, infinities, a NaN and denormals, at several
    settings. */
TEST (OutputSectionMatchesReference, CurvesInLanesGiveTheOneSampleCurves)
{
    std::vector<float> input;
    for (int i = -40000; i <= 40000; ++i)
        input.push_back ((float) i * 0.0002f);
    for (const float x :
         {3.0f, -3.0f, 0.0f, -0.0f, 1e-40f, -1e-40f, 1e30f, -1e30f, std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
          std::nextafter (3.0f, 4.0f), std::nextafter (3.0f, 0.0f), -std::nextafter (3.0f, 4.0f)})
        input.push_back (x);
    while (input.size() % 4 != 0)
        input.push_back (0.5f);

    const auto expectSame = [&] (const char* name, auto curve)
    {
        SCOPED_TRACE (name);
        for (size_t i = 0; i < input.size(); i += 4)
        {
            alignas (16) float out[4];
            _mm_store_ps (out, curve (lane::Sse2 (_mm_loadu_ps (input.data() + i))).v);
            for (size_t j = 0; j < 4; ++j)
            {
                const float expected = curve (input[i + j]);
                if (std::isnan (expected))
                    ASSERT_TRUE (std::isnan (out[j])) << "input " << input[i + j];
                else
                    ASSERT_EQ (bitsOf (expected), bitsOf (out[j])) << "input " << input[i + j];
            }
        }
    };
    for (const float setting : {0.0f, 0.3f, 0.7f, 1.0f})
    {
        SCOPED_TRACE ("setting " + std::to_string (setting));
        EngineParams p = defaultEngineParams();
        p.tube_drive = setting;
        p.tube_warmth = 1.0f - setting;
        p.fx_od_drive = setting;
        p.fx_od_tone = 1.0f - setting;
        p.fx_fuzz_gain = setting;
        p.fx_fuzz_level = 1.0f - setting;
        const TubeStage tube (p);
        const Overdrive overdrive (p);
        const Fuzz fuzz (p);
        expectSame ("tube", [&] (auto x) { return tube.curves (x); });
        expectSame ("overdrive", [&] (auto x) { return overdrive.shaped (x); });
        expectSame ("fuzz", [&] (auto x) { return fuzz.process (x); });
    }
}
#endif

struct SilenceCase
{
    const char* name;
    std::function<void (EngineParams&)> patch;
    int channels;
    int blockSize;
    double seconds;
    bool restsAfterPlaying; ///< false with the reverb on: its tail settles into a faint cycle, never zeros
};

EngineParams patched (const std::function<void (EngineParams&)>& patch)
{
    EngineParams p = defaultEngineParams();
    patch (p);
    return p;
}

// A delay with feedback rings for tens of seconds at its usual times before its echoes flush to exact
// zeros, so the cases that must reach rest within a short run give it none or the shortest time. The
// reverb, once it has sounded, keeps a faint cycle (about -130 dB) for good: with it on, only the rest
// before the first note is skipped, and the rest must still match sample for sample.
const SilenceCase silenceCases[] = {
    {"default patch", [] (EngineParams&) {}, 2, 256, 6.0, true},
    {"all four effects",
     [] (EngineParams& p)
     {
         p.fx_od_on = p.fx_fuzz_on = p.fx_dly_on = p.fx_rev_on = true;
         p.fx_dly_fb = 0.0f;
     },
     2, 64, 8.0, false},
    {"a large room, full tube, tempo-synced delay without feedback, odd blocks",
     [] (EngineParams& p)
     {
         p.fx_dly_on = p.fx_rev_on = true;
         p.fx_dly_fb = 0.0f;
         p.fx_dly_sync = 3;
         p.fx_rev_size = 0.8f;
         p.tube_warmth = 1.0f;
         p.tube_drive = 1.0f;
     },
     2, 77, 8.0, false},
    {"the shortest delay with feedback, ringing down",
     [] (EngineParams& p)
     {
         p.fx_dly_on = true;
         p.fx_dly_time = 0.02f;
         p.fx_dly_fb = 0.6f;
     },
     2, 128, 16.0, true},
    {"one output channel, delay without feedback and reverb",
     [] (EngineParams& p)
     {
         p.fx_dly_on = p.fx_rev_on = true;
         p.fx_dly_fb = 0.0f;
     },
     1, 32, 6.0, false},
    {"overdrive into a delay without feedback, one output channel",
     [] (EngineParams& p)
     {
         p.fx_od_on = p.fx_dly_on = true;
         p.fx_dly_fb = 0.0f;
         p.fx_od_drive = 1.0f;
     },
     1, 100, 14.0, true},
    {"LFOs fast on sample and hold over large blocks (their draws and phases move through the rest)",
     [] (EngineParams& p)
     {
         p.lfo1_shape = 4;
         p.lfo1_depth = 0.8f;
         p.lfo1_rate = 19.0f;
         p.lfo2_shape = 4;
         p.lfo2_depth = 0.5f;
         p.lfo2_rate = 13.0f;
     },
     2, 1000, 6.0, true},
    {"fuzz alone, LFOs on sample and hold",
     [] (EngineParams& p)
     {
         p.fx_fuzz_on = true;
         p.lfo1_shape = 4;
         p.lfo1_depth = 0.8f;
         p.lfo1_rate = 7.0f;
         p.lfo2_depth = 0.5f;
     },
     2, 5, 5.0, true},
};

/** Two engines, one with the silence shortcut and one without, play the same job: notes, their tails
    dying, settings changed during the silence (which must wake the full path where they move a tail),
    and notes again after a long rest. Every sample and every display value must match. */
TEST (OutputSectionMatchesReference, SilentBlocksAtRestGiveTheFullPathsSamples)
{
    juce::ScopedNoDenormals noDenormals;
    for (const auto& c : silenceCases)
    {
        SCOPED_TRACE (c.name);
        constexpr double sampleRate = 48000.0;
        SynthEngine shortcut, full;
        full.setUseSilenceShortcut (false);
        shortcut.prepare (sampleRate, c.blockSize);
        full.prepare (sampleRate, c.blockSize);
        EngineParams params = patched (c.patch);
        AcidPattern pattern;
        HostTransport transport;
        juce::AudioBuffer<float> shortcutOut (c.channels, c.blockSize), fullOut (c.channels, c.blockSize);

        const auto blockOf = [&] (double seconds) { return (int64_t) (seconds * sampleRate) / c.blockSize; };
        const int64_t blocks = blockOf (c.seconds);
        const int64_t firstStrike = blockOf (1.0);
        const int64_t secondStrike = blockOf (c.seconds * 0.6);
        int64_t skippedBeforeFirstStrike = 0, skippedAfterPlaying = 0;
        for (int64_t b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            // The mod wheel up: the notes after a rest play the vibrato from the phase the rest left.
            if (b == 0)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 100), 0);
            if (b == firstStrike || b == secondStrike)
                for (int note : {45, 57, 64, 69})
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 3 % c.blockSize);
            if (b == firstStrike + blockOf (0.2) || b == secondStrike + blockOf (0.2))
                for (int note : {45, 57, 64, 69})
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
            // During the first silence: the master level glides, the reverb mix glides, the delay time
            // moves, the delay goes off with its line still ringing and on again.
            if (b == blockOf (c.seconds * 0.3))
                params.master_vol = 0.4f;
            if (b == blockOf (c.seconds * 0.35))
                params.fx_rev_mix = 0.6f;
            if (b == blockOf (c.seconds * 0.4))
                params.fx_dly_time = 0.7f;
            if (b == firstStrike + blockOf (0.25))
                params.fx_dly_on = false;
            if (b == firstStrike + blockOf (0.5))
                params.fx_dly_on = patched (c.patch).fx_dly_on;

            shortcutOut.clear();
            fullOut.clear();
            shortcut.render (shortcutOut, midi, params, transport, pattern);
            full.render (fullOut, midi, params, transport, pattern);
            ASSERT_FALSE (full.lastBlockSkippedOutputSection());
            if (shortcut.lastBlockSkippedOutputSection())
                ++(b < firstStrike ? skippedBeforeFirstStrike : skippedAfterPlaying);
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < c.blockSize; ++i)
                {
                    const uint32_t expected = bitsOf (fullOut.getSample (ch, i));
                    ASSERT_EQ (expected, bitsOf (shortcutOut.getSample (ch, i)))
                        << "block " << b << " channel " << ch << " sample " << i;
                    if (shortcut.lastBlockSkippedOutputSection())
                    {
                        ASSERT_EQ (expected, 0u) << "a skipped block must hold +0 only";
                    }
                }
        }
        // The shortcut must have been taken where the tails rest, or this proves nothing.
        EXPECT_GT (skippedBeforeFirstStrike, 0);
        if (c.restsAfterPlaying)
        {
            EXPECT_GT (skippedAfterPlaying, 0);
        }

        const auto& a = shortcut.getFxRack();
        const auto& b = full.getFxRack();
        EXPECT_EQ (a.scopeWriteIndex.load(), b.scopeWriteIndex.load());
        for (size_t i = 0; i < (size_t) FxRack::scopeSize; ++i)
            ASSERT_EQ (a.scopeRing[i].load(), b.scopeRing[i].load()) << "scope slot " << i;
        EXPECT_EQ (bitsOf (a.tubeGlow.load()), bitsOf (b.tubeGlow.load()));
        EXPECT_EQ (bitsOf (a.outputPeak.load()), bitsOf (b.outputPeak.load()));
    }
}
struct StagedCase
{
    const char* name;
    std::function<void (EngineParams&)> patch;
    int channels;
    int blockSize;
    double sampleRate = 48000.0;
    float delaySeconds = -1.0f; ///< from 0 up: the delay time, held while the rest is swept
};

const StagedCase stagedCases[] = {
    {"default patch", [] (EngineParams&) {}, 2, 256},
    {"every effect, odd blocks",
     [] (EngineParams& p) { p.fx_od_on = p.fx_fuzz_on = p.fx_dly_on = p.fx_rev_on = true; }, 2, 77},
    {"overdrive alone, blocks longer than a chunk", [] (EngineParams& p) { p.fx_od_on = true; }, 2, 1000},
    {"fuzz alone, one sample at a time", [] (EngineParams& p) { p.fx_fuzz_on = true; }, 2, 1},
    {"tempo-synced delay and reverb, three samples",
     [] (EngineParams& p)
     {
         p.fx_dly_on = p.fx_rev_on = true;
         p.fx_dly_sync = 2;
     },
     2, 3},
    {"every effect, one output channel",
     [] (EngineParams& p) { p.fx_od_on = p.fx_fuzz_on = p.fx_dly_on = p.fx_rev_on = true; }, 1, 64},
    // At 250 Hz the delay glides from 75 samples down towards 2.5, past the length of a chunk: taps that
    // read slots the same chunk wrote.
    {"delay gliding shorter than a chunk, 250 Hz", [] (EngineParams& p) { p.fx_dly_on = true; }, 2, 64, 250.0,
     0.01f},
};

/** Settings swept while the chord plays: the stages' curves from gentle to hard clipping, the filters'
    coefficients, the delay's time and feedback, the reverb's room and the master level. */
void sweepSettings (EngineParams& p, int64_t step)
{
    const float x = (float) (step % 7) / 6.0f, y = (float) (step % 5) / 4.0f;
    p.tube_drive = x;
    p.tube_warmth = 1.0f - y;
    p.fx_od_drive = y;
    p.fx_od_tone = x;
    p.fx_fuzz_gain = 1.0f - x;
    p.fx_fuzz_level = y;
    p.fx_dly_time = 0.05f + 0.5f * x;
    p.fx_dly_fb = 0.9f * y;
    p.fx_dly_mix = x;
    p.fx_rev_size = y;
    p.fx_rev_damp = x;
    p.fx_rev_mix = 1.0f - x;
    p.master_vol = 0.3f + 0.7f * y;
}

/** The staged output section (curves in vector lanes over consecutive samples, the reverb in tiles)
    against the sample-by-sample reference: loud chords through swept settings, every sample and display
    value. */
TEST (OutputSectionMatchesReference, StagedOutputSectionGivesTheSampleBySampleSamples)
{
    juce::ScopedNoDenormals noDenormals;
    for (const auto& c : stagedCases)
    {
        SCOPED_TRACE (c.name);
        const double sampleRate = c.sampleRate;
        SynthEngine staged, reference;
        reference.setUseReferenceOutputSection (true);
        staged.prepare (sampleRate, c.blockSize);
        reference.prepare (sampleRate, c.blockSize);
        EngineParams params = patched (c.patch);
        AcidPattern pattern;
        HostTransport transport;
        juce::AudioBuffer<float> stagedOut (c.channels, c.blockSize), referenceOut (c.channels, c.blockSize);

        const int64_t blocks = (int64_t) (4.0 * sampleRate) / c.blockSize;
        const int64_t blocksPerStep = std::max<int64_t> (1, (int64_t) (0.15 * sampleRate) / c.blockSize);
        for (int64_t b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            if (b % (blocksPerStep * 8) == 0)
                for (int note : {36, 48, 55, 60, 64, 67, 72, 79})
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
            if (b % (blocksPerStep * 8) == blocksPerStep * 5)
                for (int note : {36, 48, 55, 60, 64, 67, 72, 79})
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
            if (b % blocksPerStep == 0)
            {
                sweepSettings (params, b / blocksPerStep);
                if (c.delaySeconds >= 0.0f)
                    params.fx_dly_time = c.delaySeconds;
                // A delay switched off while its line still rings, and on again.
                params.fx_dly_on = patched (c.patch).fx_dly_on && (b / blocksPerStep) % 3 != 2;
            }

            stagedOut.clear();
            referenceOut.clear();
            staged.render (stagedOut, midi, params, transport, pattern);
            reference.render (referenceOut, midi, params, transport, pattern);
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < c.blockSize; ++i)
                    ASSERT_EQ (bitsOf (referenceOut.getSample (ch, i)), bitsOf (stagedOut.getSample (ch, i)))
                        << "block " << b << " channel " << ch << " sample " << i;
        }
        const auto& a = staged.getFxRack();
        const auto& r = reference.getFxRack();
        EXPECT_EQ (bitsOf (a.tubeGlow.load()), bitsOf (r.tubeGlow.load()));
        EXPECT_EQ (bitsOf (a.outputPeak.load()), bitsOf (r.outputPeak.load()));
        EXPECT_EQ (a.scopeWriteIndex.load(), r.scopeWriteIndex.load());
        for (size_t i = 0; i < a.scopeRing.size(); ++i)
            ASSERT_EQ (bitsOf (a.scopeRing[i].load()), bitsOf (r.scopeRing[i].load())) << "scope slot " << i;
    }
}
} // namespace

namespace
{
/** Silent input through stages at rest (the drives settled, the delay's line passed) while the reverb still
    rings: the staged section skips the stages before the reverb, and must give the sample-by-sample
    reference's samples and display values; then notes again, and jumps of the settings in the silence. */
TEST (OutputSectionMatchesReference, StagesBeforeAReverbStillRingingSkippedAtRestGiveTheComputedSamples)
{
    juce::ScopedNoDenormals noDenormals;
    for (const int channels : {2, 1})
    {
        SCOPED_TRACE (std::to_string (channels) + " channels");
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 200;
        SynthEngine staged, reference;
        reference.setUseReferenceOutputSection (true);
        staged.prepare (sampleRate, blockSize);
        reference.prepare (sampleRate, blockSize);
        EngineParams params = defaultEngineParams();
        params.fx_od_on = params.fx_dly_on = params.fx_rev_on = true;
        params.fx_dly_fb = 0.0f;
        params.fx_dly_time = 0.05f;
        params.fx_rev_size = 0.85f;
        params.fx_rev_mix = 0.6f; // its rounding cycle stays above the floor: the reverb keeps running
        AcidPattern pattern;
        HostTransport transport;
        juce::AudioBuffer<float> stagedOut (channels, blockSize), referenceOut (channels, blockSize);
        int skipped = 0;
        const int blocks = (int) (12.0 * sampleRate) / blockSize;
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            const double seconds = (double) b * blockSize / sampleRate;
            if (b == 0 || b == blocks / 2)
                for (int note : {45, 57, 64})
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 7);
            if (b == 60 || b == blocks / 2 + 60)
                for (int note : {45, 57, 64})
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
            if (seconds > 4.0 && seconds < 4.01)
                params.tube_drive = 1.0f; // a ramp in the silence: the stages are computed meanwhile
            if (seconds > 5.0 && seconds < 5.01)
                params.fx_dly_on = false;
            stagedOut.clear();
            referenceOut.clear();
            staged.render (stagedOut, midi, params, transport, pattern);
            reference.render (referenceOut, midi, params, transport, pattern);
            skipped += FxRackInsideView::lastBlockSkippedStagesBeforeReverb (staged.getFxRack()) ? 1 : 0;
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ (bitsOf (referenceOut.getSample (ch, i)), bitsOf (stagedOut.getSample (ch, i)))
                        << "block " << b << " channel " << ch << " sample " << i;
        }
        // One channel has no reverb: there the whole section rests on the silent path instead.
        if (channels == 2)
        {
            EXPECT_GT (skipped, blocks / 4) << "the stages were never skipped: this proves nothing";
        }
        const auto& a = staged.getFxRack();
        const auto& r = reference.getFxRack();
        EXPECT_EQ (bitsOf (a.tubeGlow.load()), bitsOf (r.tubeGlow.load()));
        EXPECT_EQ (bitsOf (a.outputPeak.load()), bitsOf (r.outputPeak.load()));
        EXPECT_EQ (a.scopeWriteIndex.load(), r.scopeWriteIndex.load());
        for (size_t i = 0; i < a.scopeRing.size(); ++i)
            ASSERT_EQ (bitsOf (a.scopeRing[i].load()), bitsOf (r.scopeRing[i].load())) << "scope slot " << i;
    }
}
} // namespace
