// Real-time factor and CPU time per sample frame of the engine render for a few typical loads, with the
// voices rendered one at a time (the reference) and in vector lanes, and a peer synthesizer hosted
// through the framework's LV2 hosting playing the same chord job in the same run.

#include "engine/SynthEngine.h"
#include "processor/EngineParamsFromTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
double measuredSeconds = 20.0; // shortened by --profile
constexpr double restrikeSeconds = 2.0;
const char* const peerUri = "http://synthv1.sourceforge.net/lv2";
const std::vector<int> chord{48, 52, 55, 59, 60, 64, 67, 71};

double cpuSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

/** One block of a job: fills the MIDI for the block starting at frame start and processes it. */
using BlockRenderer = std::function<void (juce::MidiBuffer& midi)>;

/** The chord job: the chord struck at 0 and re-struck (released and struck again at the same sample)
    every restrikeSeconds. Settles for a second, then returns the CPU nanoseconds per frame. */
double chordJobNanoseconds (int blockSize, const BlockRenderer& renderBlock)
{
    const auto restrikeFrames = (int64_t) (restrikeSeconds * sampleRate);
    const auto settleFrames = (int64_t) sampleRate;
    const auto totalFrames = settleFrames + (int64_t) (measuredSeconds * sampleRate);
    juce::MidiBuffer midi;
    double start = 0.0;
    int64_t measuredFrames = 0;
    for (int64_t frame = 0; frame < totalFrames; frame += blockSize)
    {
        if (frame >= settleFrames && start == 0.0)
            start = cpuSeconds();
        midi.clear();
        const int64_t nextStrike = (frame + restrikeFrames - 1) / restrikeFrames * restrikeFrames;
        if (nextStrike < frame + blockSize)
        {
            const int offset = (int) (nextStrike - frame);
            if (nextStrike > 0)
                for (int note : chord)
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), offset);
            for (int note : chord)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), offset);
        }
        renderBlock (midi);
        if (frame >= settleFrames)
            measuredFrames += blockSize;
    }
    return (cpuSeconds() - start) * 1e9 / (double) measuredFrames;
}

struct OurEngine
{
    OurEngine (const EngineParams& p, int blockSize, bool reference) : params (p), buffer (2, blockSize)
    {
        engine.setUseReferenceVoices (reference);
        engine.prepare (sampleRate, blockSize);
    }

    void render (const juce::MidiBuffer& midi)
    {
        buffer.clear();
        engine.render (buffer, midi, params, transport, pattern);
    }

    SynthEngine engine;
    EngineParams params;
    AcidPattern pattern;
    HostTransport transport;
    juce::AudioBuffer<float> buffer;
};

/** The four loads of the engine alone: (a) one voice, (b) a held chord, (c) the heavy patch, (d) the
    silence after a release. */
double scenarioNanoseconds (const EngineParams& params, const std::vector<int>& notes, bool releaseFirst,
                            int blockSize, bool reference)
{
    juce::ScopedNoDenormals noDenormals;
    OurEngine ours (params, blockSize, reference);
    juce::MidiBuffer midi;
    for (int note : notes)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    const int settleBlocks = (int) sampleRate / blockSize;
    for (int b = 0; b < settleBlocks; ++b)
    {
        ours.render (midi);
        midi.clear();
    }
    if (releaseFirst)
    {
        for (int note : notes)
            midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        // Let every release end so that only the output section's decaying tails remain.
        for (int b = 0; b < 10 * settleBlocks; ++b)
        {
            ours.render (midi);
            midi.clear();
        }
    }
    const int blocks = (int) (measuredSeconds * sampleRate) / blockSize;
    const double start = cpuSeconds();
    for (int b = 0; b < blocks; ++b)
        ours.render (midi);
    return (cpuSeconds() - start) * 1e9 / ((double) blocks * blockSize);
}

double ourChordJob (const EngineParams& params, int blockSize, bool reference)
{
    juce::ScopedNoDenormals noDenormals;
    OurEngine ours (params, blockSize, reference);
    return chordJobNanoseconds (blockSize, [&] (juce::MidiBuffer& midi) { ours.render (midi); });
}

/** The peer's cost on the chord job, or a negative value with the reason in why. */
double peerChordJob (int blockSize, juce::String& why)
{
    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, peerUri);
    if (types.isEmpty())
    {
        why = juce::String ("no LV2 plug-in with the URI ") + peerUri + " is installed (Debian: synthv1-lv2)";
        return -1.0;
    }
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, why);
    if (instance == nullptr)
        return -1.0;
    instance->enableAllBuses();
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    const int channels =
        std::max (2, std::max (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()));
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::ScopedNoDenormals noDenormals;
    const double ns = chordJobNanoseconds (blockSize,
                                           [&] (juce::MidiBuffer& midi)
                                           {
                                               buffer.clear();
                                               instance->processBlock (buffer, midi);
                                           });
    instance->releaseResources();
    return ns;
}

void printRow (const char* name, int blockSize, double ns)
{
    std::printf ("| %s | %d | %.1f | %.1f |\n", name, blockSize, ns, (1e9 / sampleRate) / ns);
    std::fflush (stdout);
}
} // namespace

int main (int argc, char** argv)
{
    // The peer's toolkit needs a platform even without a display.
    setenv ("QT_QPA_PLATFORM", "offscreen", 0);
    const juce::String option = argc > 1 ? juce::String (argv[1]) : juce::String();
    const bool peerOnly = option == "--comparison";
    juce::ScopedJuceInitialiser_GUI framework;

    const EngineParams defaults = defaultEngineParams();
    EngineParams heavy = defaults;
    heavy.uni_detune = 1.0f;
    heavy.osc3_level = 0.6f;
    heavy.sub_level = 0.5f;
    heavy.noise_level = 0.2f;
    heavy.fx_od_on = heavy.fx_fuzz_on = heavy.fx_dly_on = heavy.fx_rev_on = true;

    if (option == "--profile")
    {
        // A short run of the two loaded scenarios in lanes, for a profiler (or, given a length in seconds
        // of audio, a longer one for comparing two builds).
        measuredSeconds = argc > 2 ? std::max (0.1, std::atof (argv[2])) : 2.0;
        const double b = scenarioNanoseconds (defaults, chord, false, 256, false);
        const double c = scenarioNanoseconds (heavy, chord, false, 256, false);
        std::printf ("(b) %.1f ns, (c) %.1f ns per frame\n", b, c);
        return 0;
    }

    std::printf (
        "morvel one engine render, %.0f Hz, %.0f s of audio per figure, CPU time of this process\n\n",
        sampleRate, measuredSeconds);

    if (!peerOnly)
    {
        struct Scenario
        {
            const char* name;
            const EngineParams& params;
            std::vector<int> notes;
            bool releaseFirst;
        };
        const Scenario scenarios[] = {
            {"(a) one voice, default patch", defaults, {60}, false},
            {"(b) eight voices, default patch, held chord", defaults, chord, false},
            {"(c) eight voices, unison 1.0, osc3, sub, noise, all four effects", heavy, chord, false},
            {"(d) silence after a release, default patch", defaults, chord, true},
        };
        for (bool reference : {true, false})
        {
            std::printf (
                "%s\n\n| Scenario | Block | ns per frame | Real-time factor |\n|---|---:|---:|---:|\n",
                reference ? "Voices one at a time (the reference)" : "Voices in vector lanes");
            for (const auto& s : scenarios)
                for (int blockSize : {256, 32})
                    printRow (s.name, blockSize,
                              scenarioNanoseconds (s.params, s.notes, s.releaseFirst, blockSize, reference));
            std::printf ("\n");
        }
    }

    constexpr int blockSize = 256;
    std::printf ("Same-run comparison: 8-note chord held and re-struck every %.0f s, blocks of %d\n\n",
                 restrikeSeconds, blockSize);
    juce::String why;
    const double peer = peerChordJob (blockSize, why);
    const double oursDefault = ourChordJob (defaults, blockSize, false);
    const double oursHeavy = ourChordJob (heavy, blockSize, false);
    const double referenceDefault = ourChordJob (defaults, blockSize, true);
    const double referenceHeavy = ourChordJob (heavy, blockSize, true);

    std::printf ("| Load | ns per frame | Real-time factor | Ratio to the peer |\n|---|---:|---:|---:|\n");
    const auto row = [&] (const char* name, double ns)
    {
        std::printf ("| %s | %.1f | %.1f | ", name, ns, (1e9 / sampleRate) / ns);
        if (peer > 0.0)
            std::printf ("%.2f |\n", ns / peer);
        else
            std::printf ("- |\n");
    };
    if (peer > 0.0)
        row ("peer: synthv1 (LV2), its default patch", peer);
    row ("morvel one, default patch, lanes", oursDefault);
    row ("morvel one, scenario (c) patch, lanes", oursHeavy);
    row ("morvel one, default patch, reference voices", referenceDefault);
    row ("morvel one, scenario (c) patch, reference voices", referenceHeavy);
    if (peer <= 0.0)
        std::printf ("\nThe peer could not be loaded: %s\n", why.toRawUTF8());
    return 0;
}
