// Real-time factor and CPU time per sample frame of the engine render for a few typical loads, with the
// voices rendered one at a time (the reference) and in vector lanes; then, in the same run, Debian's amsynth
// (VST2), synthv1 (LV2) and our own VST3 hosted through the framework's hosting, playing the same chord job
// and idling, at blocks of 64, 256 and 1024.

#include "HostedSynths.h"
#include "TailCost.h"
#include "UserJobs.h"
#include "engine/SynthEngine.h"
#include "params/EngineParamsFromTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace morvel;

namespace
{
const char* const usage =
    "usage: morvel-bench [option]\n"
    "Measures morvel one's CPU cost, hosted beside amsynth and synthv1 (CPU time of this process, 48 kHz).\n"
    "\n"
    "  (none), --jobs [SECONDS]   the user jobs (a)-(e) at blocks of 64, 256 and 1024, hosted, beside the\n"
    "                             peers (SECONDS of audio per figure, default 10)\n"
    "  --engine                   the engine alone (reference voices and lanes) and the same-run comparison\n"
    "  --comparison               only the same-run comparison of the chord job\n"
    "  --tails                    every program with delay or reverb, 40 s after its last note against a\n"
    "                             never-played instance\n"
    "  --profile-hosted [SECONDS] [poly|acid|heavy|idle] [BLOCK]   our VST3 hosted on job (a), (b), (c)\n"
    "                             or idle alone, at blocks of BLOCK (default 64), for a profiler\n"
    "  --lone-voice               one voice, the reference and the lanes, least of ten tries\n"
    "  --profile-lone-voice [SECONDS] [reference] [heavy]   one voice, for a profiler\n"
    "  --profile [SECONDS]        the loaded engine scenarios, for a profiler\n"
    "  --mpe [SECONDS]            the engine's chord job with the per-note expression mode off and on (the\n"
    "                             notes on member channels, no expression moving), least of seven tries\n"
    "  -h, --help                 this text\n";

constexpr double sampleRate = 48000.0;
double measuredSeconds = 20.0; // shortened by --profile
constexpr double restrikeSeconds = 2.0;
bool chordOnMemberChannels = false; // --mpe: each note of the chord on its own channel, 2 up
const char* const synthv1Uri = "http://synthv1.sourceforge.net/lv2";
const char* const amsynthFile = "/usr/lib/vst/amsynth_vst.so";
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
            for (size_t i = 0; nextStrike > 0 && i < chord.size(); ++i)
                midi.addEvent (juce::MidiMessage::noteOff (chordOnMemberChannels ? 2 + (int) i : 1, chord[i]),
                               offset);
            for (size_t i = 0; i < chord.size(); ++i)
                midi.addEvent (juce::MidiMessage::noteOn (chordOnMemberChannels ? 2 + (int) i : 1, chord[i],
                                                          (juce::uint8) 100),
                               offset);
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

/** Our VST3 bundle: the one this build made, or the one MORVEL_BENCH_VST3 names (to compare two builds in
    one sitting). */
juce::String ourBundle()
{
    const char* other = std::getenv ("MORVEL_BENCH_VST3");
    return other != nullptr && *other != 0 ? juce::String (other) : juce::String (MORVEL_BENCH_VST3_BUNDLE);
}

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

double ourChordJob (const EngineParams& params, int blockSize, bool reference, bool mpe = false)
{
    juce::ScopedNoDenormals noDenormals;
    OurEngine ours (params, blockSize, reference);
    MpeSettings settings;
    settings.enabled = mpe;
    ours.engine.setMpeSettings (settings);
    return chordJobNanoseconds (blockSize, [&] (juce::MidiBuffer& midi) { ours.render (midi); });
}

/** The chord job with the per-note mode off and on, in turn, the least of seven tries of each. */
int printMpeCost (const EngineParams& defaults, const EngineParams& heavy)
{
    chordOnMemberChannels = true;
    std::printf ("%-44s %8s %8s %8s\n", "engine alone, chord job on channels 2-9", "off ns", "on ns", "cost");
    const std::pair<const char*, const EngineParams*> patches[] = {{"default patch", &defaults},
                                                                   {"scenario (c) patch", &heavy}};
    for (const auto& [name, patch] : patches)
        for (const int blockSize : {64, 256})
        {
            double off = 1.0e30, on = 1.0e30;
            for (int attempt = 0; attempt < 7; ++attempt)
            {
                off = std::min (off, ourChordJob (*patch, blockSize, false, false));
                on = std::min (on, ourChordJob (*patch, blockSize, false, true));
            }
            std::printf ("%-44s %8.1f %8.1f %+7.2f %%\n",
                         (juce::String (name) + ", blocks of " + juce::String (blockSize)).toRawUTF8(), off,
                         on, (on / off - 1.0) * 100.0);
        }
    return 0;
}

/** CPU nanoseconds per frame of a hosted synthesizer on the chord job. */
double hostedChordJob (HostedSynth& synth, int blockSize)
{
    juce::AudioBuffer<float> buffer (synth.bufferChannels(), blockSize);
    juce::ScopedNoDenormals noDenormals;
    return chordJobNanoseconds (blockSize,
                                [&] (juce::MidiBuffer& midi)
                                {
                                    buffer.clear();
                                    synth.instance->processBlock (buffer, midi);
                                });
}

/** CPU nanoseconds per frame of a hosted synthesizer that receives no MIDI at all (an idle track). */
double hostedIdleJob (HostedSynth& synth, int blockSize)
{
    juce::AudioBuffer<float> buffer (synth.bufferChannels(), blockSize);
    juce::MidiBuffer midi;
    juce::ScopedNoDenormals noDenormals;
    const auto settleBlocks = (int64_t) sampleRate / blockSize;
    const auto blocks = (int64_t) (measuredSeconds * sampleRate) / blockSize;
    double start = 0.0;
    for (int64_t b = 0; b < settleBlocks + blocks; ++b)
    {
        if (b == settleBlocks)
            start = cpuSeconds();
        buffer.clear();
        synth.instance->processBlock (buffer, midi);
    }
    return (cpuSeconds() - start) * 1e9 / ((double) blocks * blockSize);
}

/** The same-run comparison at one block size: the peers and our VST3 hosted, and the engine alone. */
void printComparison (int blockSize, const EngineParams& defaults, const EngineParams& heavy,
                      bool withReference)
{
    auto amsynth = HostedSynth::vst2 (amsynthFile, sampleRate, blockSize);
    auto synthv1 = HostedSynth::lv2 (synthv1Uri, sampleRate, blockSize);
    auto ours = HostedSynth::vst3 (ourBundle(), sampleRate, blockSize);
    auto oursHeavy = HostedSynth::vst3 (ourBundle(), sampleRate, blockSize);
    const bool heavyApplied = oursHeavy.instance != nullptr && applyHeavyPatch (oursHeavy);

    // Idle first, while the instances have never received a note.
    const double amsynthIdle = amsynth.instance != nullptr ? hostedIdleJob (amsynth, blockSize) : -1.0;
    const double oursIdle = ours.instance != nullptr ? hostedIdleJob (ours, blockSize) : -1.0;
    const double amsynthChord = amsynth.instance != nullptr ? hostedChordJob (amsynth, blockSize) : -1.0;
    const auto row = [&] (const char* name, double ns, double peer)
    {
        if (ns < 0.0)
            return;
        std::printf ("| %s | %d | %.1f | %.1f | ", name, blockSize, ns, (1e9 / sampleRate) / ns);
        if (peer > 0.0)
            std::printf ("%.3f |\n", ns / peer);
        else
            std::printf ("- |\n");
        std::fflush (stdout);
    };
    row ("amsynth (VST2), its default patch, chord job", amsynthChord, amsynthChord);
    if (synthv1.instance != nullptr)
        row ("synthv1 (LV2), its default patch, chord job", hostedChordJob (synthv1, blockSize),
             amsynthChord);
    if (ours.instance != nullptr)
        row ("morvel one (VST3), default patch, chord job", hostedChordJob (ours, blockSize), amsynthChord);
    if (heavyApplied)
        row ("morvel one (VST3), scenario (c) patch, chord job", hostedChordJob (oursHeavy, blockSize),
             amsynthChord);
    row ("engine alone, default patch, lanes, chord job", ourChordJob (defaults, blockSize, false),
         amsynthChord);
    row ("engine alone, scenario (c) patch, lanes, chord job", ourChordJob (heavy, blockSize, false),
         amsynthChord);
    if (withReference)
    {
        row ("engine alone, default patch, reference voices, chord job",
             ourChordJob (defaults, blockSize, true), amsynthChord);
        row ("engine alone, scenario (c) patch, reference voices, chord job",
             ourChordJob (heavy, blockSize, true), amsynthChord);
    }
    row ("amsynth (VST2), idle: no MIDI at all", amsynthIdle, amsynthIdle);
    row ("morvel one (VST3), idle: no MIDI at all", oursIdle, amsynthIdle);
    row ("engine alone, (d) silence after a release",
         scenarioNanoseconds (defaults, chord, true, blockSize, false), amsynthIdle);

    for (const auto* synth : {&amsynth, &synthv1, &ours, &oursHeavy})
        if (synth->instance == nullptr)
            std::printf ("| (not loaded: %s) | %d | - | - | - |\n", synth->why.toRawUTF8(), blockSize);
        else
            synth->instance->releaseResources();
    if (oursHeavy.instance != nullptr && !heavyApplied)
        std::printf ("| (scenario (c) not measured hosted: a parameter was not found) | %d | - | - | - |\n",
                     blockSize);
}

void printRow (const char* name, int blockSize, double ns)
{
    std::printf ("| %s | %d | %.1f | %.1f |\n", name, blockSize, ns, (1e9 / sampleRate) / ns);
    std::fflush (stdout);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::String option = argc > 1 ? juce::String (argv[1]) : juce::String();
    if (option == "--help" || option == "-h")
    {
        std::printf ("%s", usage);
        return 0;
    }
    const bool known = option.isEmpty() || option == "--jobs" || option == "--engine" ||
                       option == "--comparison" || option == "--tails" || option == "--profile-hosted" ||
                       option == "--lone-voice" || option == "--profile-lone-voice" ||
                       option == "--profile" || option == "--mpe";
    if (!known)
    {
        std::fprintf (stderr, "morvel-bench: unknown option '%s'\n%s", option.toRawUTF8(), usage);
        return 2;
    }
    // The peer's toolkit needs a platform even without a display.
    setenv ("QT_QPA_PLATFORM", "offscreen", 0);
    // No window is opened: pointed at no display (the framework falls back to :0 when none is named), a
    // display that goes away cannot end the run.
    setenv ("DISPLAY", ":65535", 1);
    // The hosted plug-ins read and write their settings there: a folder of this run, not the user's.
    const juce::TemporaryFile settings ("morvel-bench-config");
    settings.getFile().createDirectory();
    setenv ("XDG_CONFIG_HOME", settings.getFile().getFullPathName().toRawUTF8(), 1);
    const bool peerOnly = option == "--comparison";
    juce::ScopedJuceInitialiser_GUI framework;

    const EngineParams defaults = defaultEngineParams();
    EngineParams heavy = defaults;
    heavy.uni_detune = 1.0f;
    heavy.osc3_level = 0.6f;
    heavy.sub_level = 0.5f;
    heavy.noise_level = 0.2f;
    heavy.fx_od_on = heavy.fx_fuzz_on = heavy.fx_dly_on = heavy.fx_rev_on = true;

    if (option == "--tails")
        return printTailCost (ourBundle());
    if (option == "--mpe")
    {
        measuredSeconds = argc > 2 ? std::max (0.5, std::atof (argv[2])) : 3.0;
        return printMpeCost (defaults, heavy);
    }
    if (option.isEmpty() || option == "--jobs")
        return printUserJobs (ourBundle(), argc > 2 ? std::max (1.0, std::atof (argv[2])) : 10.0);

    if (option == "--profile-hosted")
    {
        // Our VST3 hosted, idle and on a user job, for a profiler: the fixed cost of a block, and where the
        // job spends its time. The job: (a) poly (the default), (b) acid, (c) heavy, or idle alone.
        measuredSeconds = argc > 2 ? std::max (0.1, std::atof (argv[2])) : 2.0;
        const juce::String job = argc > 3 ? juce::String (argv[3]) : juce::String ("poly");
        const int blockSize = argc > 4 ? std::clamp (std::atoi (argv[4]), 1, 8192) : 64;
        if (job != "poly" && job != "acid" && job != "heavy" && job != "idle")
        {
            std::fprintf (stderr, "morvel-bench: unknown job '%s'\n%s", job.toRawUTF8(), usage);
            return 2;
        }
        auto ours = HostedSynth::vst3 (ourBundle(), sampleRate, blockSize);
        if (ours.instance == nullptr)
        {
            std::printf ("%s\n", ours.why.toRawUTF8());
            return 1;
        }
        if (job != "acid" && job != "idle")
            selectProgram (ours, 100, blockSize);
        if (job == "heavy" && !applyHeavyPatch (ours))
        {
            std::printf ("a parameter was not found\n");
            return 1;
        }
        const double idle = hostedIdleJob (ours, blockSize);
        const double chordJob = job == "idle" ? 0.0 : hostedChordJob (ours, blockSize);
        std::printf ("hosted, %s, blocks of %d: idle %.1f ns, chord job %.1f ns per frame\n", job.toRawUTF8(),
                     blockSize, idle, chordJob);
        return 0;
    }
    if (option == "--lone-voice")
    {
        // One voice alone, the reference render and the lanes' in turn, 2 s of audio each time: the least
        // of ten tries of each, which a shared machine's noise disturbs least; on the default patch and on
        // the scenario (c) patch (unison: two ladder channels).
        measuredSeconds = 2.0;
        const EngineParams* const patches[] = {&defaults, &heavy};
        for (const EngineParams* patch : patches)
        {
            double reference = 1e9, lanes = 1e9;
            for (int attempt = 0; attempt < 10; ++attempt)
            {
                reference = std::min (reference, scenarioNanoseconds (*patch, {60}, false, 256, true));
                lanes = std::min (lanes, scenarioNanoseconds (*patch, {60}, false, 256, false));
            }
            std::printf ("one voice, %s patch, blocks of 256: reference %.1f ns, lanes %.1f ns per frame "
                         "(%.2f)\n",
                         patch == &defaults ? "default" : "scenario (c)", reference, lanes,
                         lanes / reference);
        }
        return 0;
    }
    if (option == "--profile-lone-voice")
    {
        // One voice alone on the lanes path (or, given "reference" after the length, the reference render;
        // given "heavy", on the scenario (c) patch), for a profiler.
        measuredSeconds = argc > 2 ? std::max (0.1, std::atof (argv[2])) : 2.0;
        bool reference = false, heavyPatch = false;
        for (int i = 3; i < argc; ++i)
        {
            reference = reference || juce::String (argv[i]) == "reference";
            heavyPatch = heavyPatch || juce::String (argv[i]) == "heavy";
        }
        const double ns = scenarioNanoseconds (heavyPatch ? heavy : defaults, {60}, false, 256, reference);
        std::printf ("one voice, %s, %s patch: %.1f ns per frame\n", reference ? "reference" : "lanes",
                     heavyPatch ? "scenario (c)" : "default", ns);
        return 0;
    }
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

    std::printf ("Same-run comparison: 8-note chord held and re-struck every %.0f s; the ratios are to "
                 "amsynth's chord job (idle rows: to amsynth idle)\n\n",
                 restrikeSeconds);
    std::printf (
        "| Load | Block | ns per frame | Real-time factor | Ratio to amsynth |\n|---|---:|---:|---:|---:|\n");
    for (int blockSize : {64, 256, 1024})
        printComparison (blockSize, defaults, heavy, blockSize == 256);
    return 0;
}
