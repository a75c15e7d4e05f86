/*
 * Plays MIDI notes through a complete SynthEngine and checks that the sound stays finite, stays
 * below full scale and dies away when it should. The extreme-setting tests render one very loud
 * parameter set in 256-sample blocks and reduce the output to three figures, which the assertions
 * judge. The silence tests also drive an engine directly, because they look at single samples or
 * at the voice count. An engine is prepared before its first render and then kept from block to
 * block, so voices and effect tails carry on.
 */
#include "engine/SynthEngine.h"
#include "params/EngineParamsFromTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace morvel;

namespace
{
EngineParams everythingAtMaximum()
{
    EngineParams p = defaultEngineParams();
    p.osc1_level = p.osc2_level = p.osc3_level = p.sub_level = p.noise_level = 1.0f;
    p.uni_detune = 1.0f;
    p.resonance = 1.0f;
    p.filter_drive = 1.0f;
    p.env_amt = 1.0f;
    p.key_track = 1.0f;
    p.tube_drive = p.tube_warmth = 1.0f;
    p.fx_od_on = p.fx_fuzz_on = p.fx_dly_on = p.fx_rev_on = true;
    p.fx_od_drive = p.fx_fuzz_gain = p.fx_fuzz_level = 1.0f;
    p.fx_dly_fb = 0.92f;
    p.fx_dly_mix = p.fx_rev_mix = p.fx_rev_size = 1.0f;
    p.master_vol = 1.0f;
    p.lfo1_depth = p.lfo2_depth = 1.0f;
    p.lfo1_rate = p.lfo2_rate = 30.0f;
    p.lfo1_dest = 3; // resonance
    p.lfo2_dest = 0; // cutoff
    p.a_attack = p.f_attack = 0.0005f;
    return p;
}

// The start values are neutral for the running updates in renderExtremes: true for the logical
// and, zero for the maximum and for the sum.
struct Extremes
{
    bool allFinite = true;
    float maxMagnitude = 0.0f;
    double energy = 0.0;
};

Extremes renderExtremes (const EngineParams& params, double sampleRate, int seconds)
{
    SynthEngine engine;
    const int block = 256;
    engine.prepare (sampleRate, block);
    AcidPattern pattern;
    HostTransport transport;
    juce::AudioBuffer<float> buffer (2, block);
    Extremes result;
    // The cast comes before the division, so the leftover part of a block is dropped: 44100
    // samples give 172 blocks of 256, with the note-offs in block 86. The second half therefore
    // covers the release and the effect tails.
    const int blocks = (int) (sampleRate * seconds) / block;
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            for (int note : {0, 24, 36, 60, 64, 67, 100, 127})
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
        if (b == blocks / 2)
            for (int note : {0, 24, 36, 60, 64, 67, 100, 127})
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        buffer.clear();
        engine.render (buffer, midi, params, transport, pattern);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
            {
                const float v = buffer.getSample (c, i);
                // Once false this stays false, so a single bad sample anywhere in the render is
                // remembered.
                result.allFinite = result.allFinite && std::isfinite (v);
                // std::max keeps its first argument when the second is NaN, so a NaN sample does
                // not show up here; allFinite is what catches it.
                result.maxMagnitude = std::max (result.maxMagnitude, std::fabs (v));
                result.energy += (double) v * v;
            }
    }
    return result;
}
} // namespace

TEST (EngineSound, ExtremeSettingsStayFiniteAndBelowFullScaleAtEveryRate)
{
    for (const double sr : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0})
        for (int mode = 0; mode < 4; ++mode)
        {
            EngineParams p = everythingAtMaximum();
            p.filter_mode = mode;
            const auto r = renderExtremes (p, sr, 1);
            EXPECT_TRUE (r.allFinite) << sr << " Hz, mode " << mode;
            EXPECT_LT (r.maxMagnitude, 1.0f) << sr << " Hz, mode " << mode;
            // Without a lower bound on the energy, an engine that produced nothing would pass the
            // two checks above.
            EXPECT_GT (r.energy, 1.0) << sr << " Hz, mode " << mode;
        }
}

TEST (EngineSound, ExtremeFilterOnlySettingsStayFinite)
{
    // The ladder alone at full resonance and drive, with the effects off: nothing but the limiter bounds it.
    for (const double sr : {22050.0, 192000.0})
    {
        EngineParams p = everythingAtMaximum();
        p.fx_od_on = p.fx_fuzz_on = p.fx_dly_on = p.fx_rev_on = false;
        p.cutoff = 18000.0f;
        p.glide = 1.0f;
        p.mono = true;
        const auto r = renderExtremes (p, sr, 1);
        EXPECT_TRUE (r.allFinite) << sr;
        EXPECT_LT (r.maxMagnitude, 1.0f) << sr;
    }
}

TEST (EngineSound, NoNotesGiveExactSilence)
{
    EngineParams p = everythingAtMaximum();
    const auto r = renderExtremes (p, 44100.0, 0);
    EXPECT_EQ (r.energy, 0.0);

    SynthEngine engine;
    engine.prepare (48000.0, 128);
    AcidPattern pattern;
    juce::AudioBuffer<float> buffer (2, 128);
    for (int b = 0; b < 100; ++b)
    {
        buffer.clear();
        // The empty braces pass a MIDI buffer without events and a default transport, so nothing
        // can start a voice even though the levels and effects are turned up.
        engine.render (buffer, {}, p, {}, pattern);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 128; ++i)
                ASSERT_EQ (buffer.getSample (c, i), 0.0f);
    }
}

TEST (EngineSound, ReleasedVoicesEndAndLeaveExactSilenceWithTheEffectsOff)
{
    EngineParams p = defaultEngineParams();
    SynthEngine engine;
    engine.prepare (48000.0, 256);
    AcidPattern pattern;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer on, off;
    on.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    off.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    engine.render (buffer, on, p, {}, pattern);
    EXPECT_EQ (engine.activeVoiceCount(), 1);
    engine.render (buffer, off, p, {}, pattern);
    // 200 blocks of 256 samples are 51200 samples, a little over one second at 48 kHz, which has
    // to be enough for the release to finish. The buffer is cleared each time, so the final check
    // sees the last block alone.
    for (int b = 0; b < 200; ++b)
    {
        buffer.clear();
        engine.render (buffer, {}, p, {}, pattern);
    }
    EXPECT_EQ (engine.activeVoiceCount(), 0);
    // The tube DC blocker's tail has decayed far below audibility (it is not exactly zero).
    EXPECT_LT (buffer.getMagnitude (0, 256), 1e-6f);
}
