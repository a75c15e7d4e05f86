#pragma once

#include "SampleFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace morvel
{
/** The longest audio a RIFF WAV file can hold in this format: its size fields are 32 bits, so the
    audio data and the framework writer's header together stay within 4 GiB. */
juce::int64 maxWavFrames (SampleFormat format, int numChannels) noexcept;

/** Refuses, before a render, a length that the WAV file could not hold, saying why. Throws RenderError. */
void checkWavCanHold (juce::int64 numFrames, double sampleRate, SampleFormat format);

/** A stereo WAV file written block by block into a temporary file next to the target and renamed into
    place by commit(), so that a failed or interrupted render never leaves a partial file: without
    commit() the temporary file is deleted. Throws RenderError. */
class AtomicWavWriter
{
public:
    AtomicWavWriter (const juce::File& target, double sampleRate, SampleFormat format);
    ~AtomicWavWriter();

    void write (const float* left, const float* right, int numSamples);
    void commit();

private:
    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::int64 framesWritten = 0;
};

/** Fails early, before a long render, when the target's folder cannot take a new file. */
void checkOutputWritable (const juce::File& target);
} // namespace morvel
