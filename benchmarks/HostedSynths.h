#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A synthesizer loaded through one of the framework's hosting formats, prepared for one block size, or
    the reason it could not be loaded. */
struct HostedSynth
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String why;

    static HostedSynth lv2 (const juce::String& uri, double sampleRate, int blockSize);
    static HostedSynth vst2 (const juce::String& file, double sampleRate, int blockSize);
    static HostedSynth vst3 (const juce::String& bundle, double sampleRate, int blockSize);

    /** Sets the parameter shown under this name to a normalised value; false when there is none. */
    bool setParameter (const juce::String& name, float normalisedValue);
    /** Channels of a buffer that serves all of the instance's inputs and outputs. */
    int bufferChannels() const;
};

/** Our VST3 with the scenario (c) settings (unison 1.0, oscillator 3, sub, noise, all four effects), made
    through its parameters as a host would (all of them span 0..1 linearly, so the normalised value is the
    value); false when a parameter is not found. */
bool applyHeavyPatch (HostedSynth& ours);

/** Our instance on a program (the host's program list), its values taken in by a few blocks and the
    message loop, as a host would leave it. */
void selectProgram (HostedSynth& ours, int program, int blockSize);
