#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Writes a 24-bit WAV through a temporary file next to the target, renamed into place on success, so
    that a failed or interrupted write never leaves a partial file. Throws RenderError. */
void writeWavAtomically (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate);

/** Fails early, before a long render, when the target's folder cannot take a new file. */
void checkOutputWritable (const juce::File& target);
