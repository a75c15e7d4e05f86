// Real-time factor and CPU time per sample frame of the engine render, for a few typical loads.

#include "engine/SynthEngine.h"
#include "processor/EngineParamsFromTable.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double measuredSeconds = 20.0;

struct Scenario
{
    const char* name;
    EngineParams params;
    std::vector<int> notes;
    bool releaseBeforeMeasuring;
};

double cpuSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

/** Renders the scenario's notes for a second to settle, then measures measuredSeconds of audio. */
double nanosecondsPerFrame (const Scenario& scenario, int blockSize)
{
    juce::ScopedNoDenormals noDenormals;
    SynthEngine engine;
    engine.prepare (sampleRate, blockSize);
    AcidPattern pattern;
    HostTransport transport;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    const auto renderBlock = [&]
    {
        buffer.clear();
        engine.render (buffer, midi, scenario.params, transport, pattern);
        midi.clear();
    };

    for (int note : scenario.notes)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    const int settleBlocks = (int) sampleRate / blockSize;
    for (int b = 0; b < settleBlocks; ++b)
        renderBlock();
    if (scenario.releaseBeforeMeasuring)
    {
        for (int note : scenario.notes)
            midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        // Let every release end so that only the output section's decaying tails remain.
        for (int b = 0; b < 10 * settleBlocks; ++b)
            renderBlock();
    }

    const int blocks = (int) (measuredSeconds * sampleRate) / blockSize;
    const double start = cpuSeconds();
    for (int b = 0; b < blocks; ++b)
        renderBlock();
    const double elapsed = cpuSeconds() - start;
    return elapsed * 1e9 / ((double) blocks * blockSize);
}
} // namespace

int main()
{
    const EngineParams defaults = defaultEngineParams();
    EngineParams heavy = defaults;
    heavy.uni_detune = 1.0f;
    heavy.osc3_level = 0.6f;
    heavy.sub_level = 0.5f;
    heavy.noise_level = 0.2f;
    heavy.fx_od_on = heavy.fx_fuzz_on = heavy.fx_dly_on = heavy.fx_rev_on = true;

    const std::vector<int> chord{48, 52, 55, 59, 60, 64, 67, 71};
    const Scenario scenarios[] = {
        {"(a) one voice, default patch", defaults, {60}, false},
        {"(b) eight voices, default patch, held chord", defaults, chord, false},
        {"(c) eight voices, unison 1.0, osc3, sub, noise, all four effects", heavy, chord, false},
        {"(d) silence after a release, default patch", defaults, chord, true},
    };

    std::printf (
        "morvel one engine render, %.0f Hz, %.0f s of audio per figure, CPU time of this process\n\n",
        sampleRate, measuredSeconds);
    std::printf ("| Scenario | Block | ns per frame | Real-time factor |\n");
    std::printf ("|---|---:|---:|---:|\n");
    for (const auto& scenario : scenarios)
        for (int blockSize : {256, 32})
        {
            const double ns = nanosecondsPerFrame (scenario, blockSize);
            const double realTimeFactor = (1e9 / sampleRate) / ns;
            std::printf ("| %s | %d | %.1f | %.1f |\n", scenario.name, blockSize, ns, realTimeFactor);
            std::fflush (stdout);
        }
    return 0;
}
