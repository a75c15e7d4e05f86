#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** A MIDI phrase laid out on a tick grid that maps to whole samples (960 ticks per quarter at 120 BPM is
    25 samples per tick at 48 kHz), so a host and the offline renderer place every event identically. */
struct ProofPhrase
{
    static constexpr int ticksPerQuarter = 960;
    static constexpr double bpm = 120.0;

    juce::MidiMessageSequence ticks; ///< time stamps in ticks

    double secondsAt (double tick) const noexcept { return tick * 60.0 / (bpm * ticksPerQuarter); }
    double lastEventSeconds() const
    {
        return ticks.getNumEvents() > 0 ? secondsAt (ticks.getEndTime()) : 0.0;
    }

    /** A bass line, a chord and a lead run over about three seconds; with the controllers also mod wheel,
        bend, sustain pedal and all-notes-off, on ticks that are multiples of 1024. */
    static ProofPhrase standard (bool withControllers);

    /** Notes on member channels of the per-note expression mode's lower zone, each with its own bend,
        pressure and CC 74, and a bend on the master channel; the controllers on ticks that start a block. */
    static ProofPhrase mpe();

    /** A Standard MIDI File with a tempo event and the phrase on one track. */
    bool writeMidiFile (const juce::File& file) const;
};

struct HostedRenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 256;
    double tailSeconds = 1.0;
    std::optional<double> tempo; ///< empty: no play head, as the renderer's --no-transport
    bool mpe = false;            ///< the renderer's --mpe (a hosted instance gets it from its state)
};

/** Renders the phrase plus the tail through any processor (a hosted plug-in or the processor itself)
    with the offline renderer's own block loop, into a stereo buffer. */
juce::AudioBuffer<float> renderPhrase (juce::AudioProcessor& processor, const ProofPhrase& phrase,
                                       const HostedRenderSettings& settings);

/** Reads a WAV file into a buffer; empty when it cannot be read. */
juce::AudioBuffer<float> readWav (const juce::File& file, double& sampleRate);

struct BufferDifference
{
    float maxAbsolute = 0.0f;
    int firstOver = -1; ///< first sample index whose difference passes the tolerance, -1 when none
    int comparedSamples = 0;
};

BufferDifference compareBuffers (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                                 float tolerance);

float peakOf (const juce::AudioBuffer<float>& audio);
