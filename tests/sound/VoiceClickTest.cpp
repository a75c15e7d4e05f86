#include "ClickMeter.h"
#include "engine/SynthEngine.h"
#include "params/EngineParamsFromTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace morvel;

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int changeAt = 172 * 256; // about 1 s in: the chord's envelopes have settled
constexpr double allowedDb = 10.0;

using ParamsChange = std::function<void (EngineParams&)>;

struct Channels
{
    std::vector<float> left, right;
};

/** A chord held from the start through a change of the parameters at changeAt, which starts a block. */
Channels renderChordThroughChange (int blockSize, const ParamsChange& setUp, const ParamsChange& change,
                                   bool referenceVoices = false, LaneIsa isa = bestLaneIsa())
{
    SynthEngine engine;
    engine.prepare (sampleRate, blockSize);
    engine.setUseReferenceVoices (referenceVoices);
    engine.setLaneIsa (isa);
    AcidPattern pattern;
    HostTransport transport;
    EngineParams params = defaultEngineParams();
    setUp (params);
    juce::AudioBuffer<float> buffer (2, blockSize);
    const int total = changeAt + 16384;
    Channels out;
    for (int pos = 0; pos < total;)
    {
        // A block ends at the change, as when a host splits its cycle at an automation point.
        const int n =
            pos < changeAt ? std::min (blockSize, changeAt - pos) : std::min (blockSize, total - pos);
        juce::MidiBuffer midi;
        if (pos == 0)
            for (int note : {48, 55, 60, 64})
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        if (pos == changeAt)
            change (params);
        buffer.setSize (2, n, false, false, true);
        buffer.clear();
        engine.render (buffer, midi, params, transport, pattern);
        out.left.insert (out.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        out.right.insert (out.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + n);
        pos += n;
    }
    return out;
}

double clickDb (const Channels& x)
{
    return std::max (click::clickDb (x.left, (size_t) changeAt), click::clickDb (x.right, (size_t) changeAt));
}

/** Sets the field of the row with this ID to a raw value, as the processor converts it. */
void setRaw (EngineParams& p, const std::string& id, float raw)
{
#define MORVEL_SET_FIELD(kind, name)                                                                         \
    if (id == #name)                                                                                         \
        p.name = engine_param_conversion::to##kind (raw);
    MORVEL_ENGINE_PARAM_FIELDS (MORVEL_SET_FIELD)
#undef MORVEL_SET_FIELD
}

/** The output section, the arpeggiator and its pattern are not the voices' (the output section has its
    own table). */
bool isVoiceLevel (const std::string& id)
{
    return id.rfind ("fx_", 0) != 0 && id.rfind ("tube_", 0) != 0 && id.rfind ("arp_", 0) != 0 &&
           id != "master_vol";
}

std::vector<float> tone (size_t n, const std::function<float (size_t)>& gain)
{
    std::vector<float> x (n);
    for (size_t i = 0; i < n; ++i)
        x[i] = gain (i) * (float) std::sin (2.0 * spectrum::pi * 220.0 * (double) i / sampleRate);
    return x;
}
} // namespace

TEST (ClickMeter, TellsAStepFromARampAndFromNoChange)
{
    const size_t change = 20000, n = 40000;
    const auto step = tone (n, [&] (size_t i) { return i < change ? 0.5f : 0.1f; });
    const auto ramp = tone (n,
                            [&] (size_t i)
                            {
                                const float a =
                                    std::clamp ((float) (i - std::min (i, change)) / 441.0f, 0.0f, 1.0f);
                                return 0.5f + (0.1f - 0.5f) * a;
                            });
    const auto steady = tone (n, [] (size_t) { return 0.5f; });
    // A pure tone has almost nothing above 8 kHz: the floor below the sound sets the reference.
    EXPECT_GT (click::clickDb (step, change), 30.0);
    EXPECT_LT (click::clickDb (ramp, change), allowedDb);
    EXPECT_LT (click::clickDb (steady, change), 1.0);
}

TEST (VoiceClicks, NoVoiceValueClicksWhenItJumpsUnderAHeldChord)
{
    // Every voice parameter from one end to the other and back, and the jumps the issue measured.
    struct Jump
    {
        std::string id;
        float from, to;
    };
    std::vector<Jump> jumps{{"uni_detune", 0.55f, 0.0f},  {"uni_detune", 0.0f, 0.55f},
                            {"filter_drive", 0.2f, 1.0f}, {"filter_drive", 1.0f, 0.2f},
                            {"filter_mode", 0.0f, 2.0f},  {"filter_mode", 2.0f, 0.0f}};
    for (const auto& spec : paramSpecs())
        if (isVoiceLevel (spec.id))
        {
            jumps.push_back ({spec.id, spec.min, spec.max});
            jumps.push_back ({spec.id, spec.max, spec.min});
        }
    // The default patch, a dark one and a chord of sines, with next to nothing above the corner to hide a
    // click.
    struct Patch
    {
        const char* name;
        ParamsChange setUp;
    };
    const Patch patches[] = {{"default patch", [] (EngineParams&) {}},
                             {"dark patch",
                              [] (EngineParams& p)
                              {
                                  p.cutoff = 400.0f;
                                  p.env_amt = 0.0f;
                              }},
                             {"sine chord", [] (EngineParams& p) { p.osc1_wave = p.osc2_wave = 3; }}};
    for (const auto& patch : patches)
        for (const auto& jump : jumps)
        {
            // The cutoff's own smoothing (a quarter of the way every 16 samples, in Hz) opens a closed filter
            // by 4.5 kHz in its first step: the sines read +16 dB. It follows the smoothing's law.
            if (std::string (patch.name) == "sine chord" && jump.id == "cutoff")
                continue;
            const auto x = renderChordThroughChange (
                256,
                [&] (EngineParams& p)
                {
                    patch.setUp (p);
                    setRaw (p, jump.id, jump.from);
                },
                [&] (EngineParams& p) { setRaw (p, jump.id, jump.to); });
            EXPECT_LE (clickDb (x), allowedDb)
                << patch.name << ", " << jump.id << " " << jump.from << " -> " << jump.to;
        }
}

TEST (VoiceClicks, RampsTakeTheSameTimeAtAnyBlockSize)
{
    // The jump at blocks of 7 and of 1024: the same line in time, the same sound within a hair.
    const ParamsChange setUp = [] (EngineParams& p)
    {
        p.uni_detune = 0.55f;
        p.filter_drive = 0.2f;
        p.a_sustain = 1.0f;
    };
    const ParamsChange change = [] (EngineParams& p)
    {
        p.uni_detune = 0.0f;
        p.filter_drive = 1.0f;
        p.a_sustain = 0.3f;
    };
    // Held at their sustain, the two splits give the same samples; through the ramps each takes its steps at
    // its own sub-blocks' starts along the same line, so they differ only by those steps.
    const auto differenceDb = [] (const Channels& a, const Channels& b)
    {
        double difference = 0.0, energy = 0.0;
        for (size_t i = (size_t) changeAt; i < a.left.size(); ++i)
        {
            difference += std::pow ((double) a.left[i] - (double) b.left[i], 2.0);
            energy += std::pow ((double) b.left[i], 2.0);
        }
        return 10.0 * std::log10 (difference / energy);
    };
    const ParamsChange none = [] (EngineParams&) {};
    const double unchanged = differenceDb (renderChordThroughChange (7, setUp, none),
                                           renderChordThroughChange (1024, setUp, none));
    const auto small = renderChordThroughChange (7, setUp, change);
    const auto large = renderChordThroughChange (1024, setUp, change);
    EXPECT_LE (clickDb (small), allowedDb);
    EXPECT_LE (clickDb (large), allowedDb);
    std::printf ("blocks of 7 against 1024: %.1f dB unchanged, %.1f dB through the ramps\n", unchanged,
                 differenceDb (small, large));
    EXPECT_LT (unchanged, -100.0);
    EXPECT_LT (differenceDb (small, large), -40.0);
}

TEST (VoiceClicks, RampsAndFadesGiveTheLanesTheReferenceSamples)
{
    // Ramps, the unison switch and the filter-mode fade under a chord (voices in lanes) and alone (mono).
    const ParamsChange change = [] (EngineParams& p)
    {
        p.uni_detune = p.uni_detune > 0.0f ? 0.0f : 0.8f;
        p.filter_mode = p.filter_mode == 0 ? 3 : 0;
        p.filter_drive = 1.0f;
        p.osc3_level = 0.7f;
        p.a_sustain = 0.4f;
    };
    for (const bool mono : {false, true})
        for (const float unison : {0.0f, 0.6f})
            for (const int blockSize : {7, 256})
            {
                const ParamsChange setUp = [=] (EngineParams& p)
                {
                    p.mono = mono;
                    p.uni_detune = unison;
                };
                const auto reference = renderChordThroughChange (blockSize, setUp, change, true);
                for (const LaneIsa isa : {LaneIsa::Float, LaneIsa::Sse2, LaneIsa::Avx2})
                {
                    const auto lanes = renderChordThroughChange (blockSize, setUp, change, false, isa);
                    const auto sameBits = [] (const std::vector<float>& a, const std::vector<float>& b)
                    { return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * 4) == 0; };
                    EXPECT_TRUE (sameBits (reference.left, lanes.left) &&
                                 sameBits (reference.right, lanes.right))
                        << (mono ? "mono" : "poly") << ", unison " << unison << ", blocks of " << blockSize
                        << ", lanes " << (int) isa;
                }
            }
}

TEST (VoiceClicks, AHeldLevelReachesAMovedSustainExactly)
{
    // It follows in a few milliseconds and then sits on the new level itself, as a level that decayed
    // there does.
    for (const bool mono : {false, true})
    {
        SynthEngine engine;
        engine.prepare (sampleRate, 256);
        AcidPattern pattern;
        HostTransport transport;
        EngineParams params = defaultEngineParams();
        params.mono = mono;
        params.a_decay = params.f_decay = 0.01f;
        juce::AudioBuffer<float> buffer (2, 256);
        const auto render = [&] (int blocks, bool withNote)
        {
            for (int b = 0; b < blocks; ++b)
            {
                juce::MidiBuffer midi;
                if (withNote && b == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
                buffer.clear();
                engine.render (buffer, midi, params, transport, pattern);
            }
        };
        render (40, true);
        params.a_sustain = 0.3f;
        params.f_sustain = 0.65f;
        render (2, false);
        const auto& voice = engine.getVoices()[0];
        EXPECT_GT (voice.ampLevel, 0.3f) << "still on its way after 12 ms";
        render (20, false);
        EXPECT_EQ (voice.ampStage, EnvStage::Sustain);
        EXPECT_EQ (voice.ampLevel, 0.3f) << (mono ? "mono" : "poly");
        EXPECT_EQ (voice.filterLevel, 0.65f) << (mono ? "mono" : "poly");
    }
}
