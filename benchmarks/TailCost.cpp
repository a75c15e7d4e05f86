/*
 * Measures whether a program with delay or reverb still costs more CPU long after its last note
 * than an instance that never played. For each program two new instances take the same program;
 * one plays a chord and rings out for 40 s, then both render silence under the clock. A table row
 * gives both costs and their ratio, and the largest ratio closes the table.
 */
#include "TailCost.h"

#include "HostedSynths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr double measuredSeconds = 3.0;

// CPU time of the whole process, so threads a plug-in starts are counted and time spent waiting is
// not.
double cpuSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

/** Blocks of silence for the given seconds (the first with the MIDI given); CPU nanoseconds per frame, and
    the output's peak. */
double silentBlocks (HostedSynth& synth, double seconds, juce::MidiBuffer& firstMidi, float* peak = nullptr)
{
    // The length is cut to whole blocks: 3 s is 144000 frames, giving 562 blocks. It must cover at
    // least one block, since the result is divided by the frames rendered. The peak is only ever
    // raised, so the caller sets it to zero first.
    juce::AudioBuffer<float> buffer (synth.bufferChannels(), blockSize);
    juce::MidiBuffer none;
    const auto blocks = (int64_t) (seconds * sampleRate) / blockSize;
    const double start = cpuSeconds();
    for (int64_t b = 0; b < blocks; ++b)
    {
        buffer.clear();
        synth.instance->processBlock (buffer, b == 0 ? firstMidi : none);
        if (peak != nullptr)
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                *peak = std::max (*peak, buffer.getMagnitude (channel, 0, blockSize));
    }
    return (cpuSeconds() - start) * 1e9 / ((double) blocks * blockSize);
}

bool switchedOn (HostedSynth& synth, const char* name)
{
    // A parameter that is not found reads the same as one switched off.
    for (auto* parameter : synth.instance->getParameters())
        if (parameter->getName (64) == name)
            return parameter->getValue() >= 0.5f;
    return false;
}
} // namespace

int printTailCost (const juce::String& bundle)
{
    juce::ScopedNoDenormals noDenormals;
    std::printf (
        "| Program | Delay | Reverb | Tail peak, dBFS | 40 s after its last note, ns per frame | Never "
        "played, ns per frame | Ratio |\n|---|---|---|---:|---:|---:|---:|\n");
    double worst = 0.0;
    for (int program = 0; program < 100; ++program)
    {
        // A new pair for each program keeps the tail of one program out of the next one's figures.
        auto played = HostedSynth::vst3 (bundle, sampleRate, blockSize);
        auto fresh = HostedSynth::vst3 (bundle, sampleRate, blockSize);
        if (played.instance == nullptr || fresh.instance == nullptr)
        {
            std::printf ("not loaded: %s\n", (played.instance == nullptr ? played : fresh).why.toRawUTF8());
            return 1;
        }
        // The host's program change lands in the next block; the host reads the values it brings after a
        // little message loop.
        juce::MidiBuffer none;
        for (auto* synth : {&played, &fresh})
        {
            synth->instance->setCurrentProgram (program);
            silentBlocks (*synth, 0.05, none);
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        const bool delay = switchedOn (played, "Delay On"), reverb = switchedOn (played, "Reverb On");
        // Program 0 gets a row even with both effects off.
        if (program != 0 && !delay && !reverb)
            continue;

        // A chord for half a second, released, then 40 s until the measurement.
        juce::MidiBuffer chord, release;
        for (int note : {48, 55, 60, 64, 67})
        {
            chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
            release.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        }
        silentBlocks (played, 0.5, chord);
        // The note-offs go in with the first block of the 40 s, so the release itself is part of
        // that wait.
        silentBlocks (played, 40.0, release);
        silentBlocks (fresh, 1.0, none);
        float tailPeak = 0.0f;
        const double after = silentBlocks (played, measuredSeconds, none, &tailPeak);
        const double never = silentBlocks (fresh, measuredSeconds, none);
        worst = std::max (worst, after / never);
        // The tiny addend keeps the logarithm finite: a fully silent tail prints as -600.
        std::printf ("| %d %s | %s | %s | %.0f | %.1f | %.1f | %.2f |\n", program,
                     played.instance->getProgramName (program).toRawUTF8(), delay ? "on" : "off",
                     reverb ? "on" : "off", 20.0 * std::log10 (tailPeak + 1.0e-30), after, never,
                     after / never);
        std::fflush (stdout);
        played.instance->releaseResources();
        fresh.instance->releaseResources();
    }
    std::printf ("\nLargest ratio: %.2f\n", worst);
    return 0;
}
