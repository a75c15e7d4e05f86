/*
 * Measures the CPU cost per frame of three hosted synths on the same five jobs and prints one
 * Markdown table per block size. printUserJobs loads fresh instances for each row, sets ours up
 * with a program or the heavy patch, and hands each loaded instance to the row's job. A job first
 * brings the synth into the wanted state with unmeasured runBlocks calls, then returns the figure
 * of a last, measured one. A synth that fails to load keeps its negative figure, which the table
 * shows as a dash.
 */
#include "UserJobs.h"

#include "HostedSynths.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
const char* const synthv1Uri = "http://synthv1.sourceforge.net/lv2";
const char* const amsynthFile = "/usr/lib/vst/amsynth_vst.so";
const std::vector<int> chord{48, 52, 55, 59, 60, 64, 67, 71};
constexpr double restrikeSeconds = 2.0;

// CPU time of the whole process, all threads together: work a synth hands to its own threads is
// counted, time spent waiting is not. Only the difference of two calls has a meaning.
double cpuSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

/** Runs seconds of blocks; the MIDI of each block from midiAt (the block's first frame). CPU ns per frame. */
double runBlocks (HostedSynth& synth, int blockSize, double seconds,
                  const std::function<void (int64_t frame, juce::MidiBuffer&)>& midiAt)
{
    // A decaying tail can reach denormal numbers, which many CPUs handle slowly; flushing them to
    // zero keeps that out of the figures.
    juce::ScopedNoDenormals noDenormals;
    juce::AudioBuffer<float> buffer (synth.bufferChannels(), blockSize);
    juce::MidiBuffer midi;
    const auto frames = (int64_t) (seconds * sampleRate);
    const double start = cpuSeconds();
    for (int64_t frame = 0; frame < frames; frame += blockSize)
    {
        midi.clear();
        // An empty function means no MIDI at all, as in idle and the measured part of
        // fortySecondsAfter.
        if (midiAt)
            midiAt (frame, midi);
        // processBlock works in place: without the clear, the last block's output would be this
        // block's input.
        buffer.clear();
        synth.instance->processBlock (buffer, midi);
    }
    return (cpuSeconds() - start) * 1e9 / (double) frames;
}

/** The chord struck at 0 and re-struck every restrikeSeconds; a second to settle, then measured. */
double chordJob (HostedSynth& synth, int blockSize, double seconds)
{
    const auto restrike = (int64_t) (restrikeSeconds * sampleRate);
    // Frames counted as played before the current run, since runBlocks starts each run at 0.
    int64_t offset = 0;
    const auto strikes = [&] (int64_t frame, juce::MidiBuffer& midi)
    {
        const int64_t global = frame + offset;
        // Rounds up to a multiple of restrike (96000 frames). With blocks of 256 in the measured
        // run, frame 47872 is global 95872, so next is 96000 and the strike lands at 128 in this
        // block. The block before it ends at 95872 and returns below.
        const int64_t next = (global + restrike - 1) / restrike * restrike;
        if (next >= global + blockSize)
            return;
        const int at = (int) (next - global);
        // The offs go in ahead of the ons at the same position and the buffer keeps that order, so
        // each key is released before it is struck again. At 0 nothing is held yet.
        if (next > 0)
            for (int note : chord)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), at);
        for (int note : chord)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), at);
    };
    runBlocks (synth, blockSize, 1.0, strikes);
    // strikes sees offset by reference, so the measured run carries on after the first second: its
    // first re-strike comes at its frame 48000, not at 0.
    offset = (int64_t) sampleRate;
    return runBlocks (synth, blockSize, seconds, strikes);
}

/** Silence after a short chord: 40 s pass unmeasured, then the instance is measured. */
double fortySecondsAfter (HostedSynth& synth, int blockSize, double seconds)
{
    runBlocks (synth, blockSize, 0.5,
               [] (int64_t frame, juce::MidiBuffer& midi)
               {
                   if (frame == 0)
                       for (int note : {48, 55, 60, 64, 67})
                           midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
               });
    // The notes stay held through the first run and are released at the first frame of this one,
    // so the 40 s count from the release.
    runBlocks (synth, blockSize, 40.0,
               [] (int64_t frame, juce::MidiBuffer& midi)
               {
                   if (frame == 0)
                       for (int note : {48, 55, 60, 64, 67})
                           midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
               });
    return runBlocks (synth, blockSize, seconds, {});
}

double idle (HostedSynth& synth, int blockSize, double seconds)
{
    runBlocks (synth, blockSize, 1.0, {});
    return runBlocks (synth, blockSize, seconds, {});
}

using Job = std::function<double (HostedSynth&, int, double)>;

struct Figures
{
    // Negative means not measured: the synth did not load, or applyHeavyPatch returned false.
    double ours = -1.0, amsynth = -1.0, synthv1 = -1.0;
};
} // namespace

int printUserJobs (const juce::String& ourBundle, double seconds)
{
    std::printf (
        "User jobs, hosted, 48 kHz, %.0f s of audio per figure, CPU ns per frame; ratios to amsynth's "
        "figure for the same job\n\n",
        seconds);
    for (const int blockSize : {64, 256, 1024})
    {
        std::printf (
            "Blocks of %d\n\n| Job | morvel one (VST3) | amsynth (VST2) | synthv1 (LV2) | morvel one / "
            "amsynth |\n|---|---:|---:|---:|---:|\n",
            blockSize);
        struct Row
        {
            const char* name;
            int program; ///< ours: the program it starts on
            bool scenarioC;
            Job job;
        };
        const Row rows[] = {
            {"(a) eight held voices, every parameter at its default", 100, false, chordJob},
            {"(b) program 0: the acid line, its arpeggiator and pattern", 0, false, chordJob},
            {"(c) scenario (c): unison, all oscillators, all effects", 100, true, chordJob},
            {"(d) idle: never received MIDI", 0, false, idle},
            {"(e) 40 s after the last note (program 0: delay and reverb on)", 0, false, fortySecondsAfter},
        };
        for (const auto& row : rows)
        {
            Figures figures;
            auto ours = HostedSynth::vst3 (ourBundle, sampleRate, blockSize);
            auto amsynth = HostedSynth::vst2 (amsynthFile, sampleRate, blockSize);
            auto synthv1 = HostedSynth::lv2 (synthv1Uri, sampleRate, blockSize);
            if (ours.instance != nullptr)
            {
                if (row.program != 0)
                    selectProgram (ours, row.program, blockSize);
                if (!row.scenarioC || applyHeavyPatch (ours))
                    figures.ours = row.job (ours, blockSize, seconds);
            }
            if (amsynth.instance != nullptr)
                figures.amsynth = row.job (amsynth, blockSize, seconds);
            if (synthv1.instance != nullptr)
                figures.synthv1 = row.job (synthv1, blockSize, seconds);
            const auto cell = [] (double ns) { return ns < 0.0 ? juce::String ("-") : juce::String (ns, 1); };
            std::printf ("| %s | %s | %s | %s | %s |\n", row.name, cell (figures.ours).toRawUTF8(),
                         cell (figures.amsynth).toRawUTF8(), cell (figures.synthv1).toRawUTF8(),
                         figures.ours > 0.0 && figures.amsynth > 0.0
                             ? juce::String (figures.ours / figures.amsynth, 2).toRawUTF8()
                             : "-");
            std::fflush (stdout);
            for (auto* synth : {&ours, &amsynth, &synthv1})
                if (synth->instance != nullptr)
                    synth->instance->releaseResources();
                else
                    std::printf ("| (not loaded: %s) | | | | |\n", synth->why.toRawUTF8());
        }
        std::printf ("\n");
    }
    return 0;
}
