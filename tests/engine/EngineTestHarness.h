#pragma once

#include "engine/SynthEngine.h"
#include "params/EngineParamsFromTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

using namespace morvel;

/** Drives a SynthEngine block by block with hand-made MIDI, as the processor would. */
struct EngineHarness
{
    explicit EngineHarness (double sampleRate = 44100.0, int maxBlock = 512) : buffer (2, maxBlock)
    {
        engine.prepare (sampleRate, maxBlock);
    }

    void noteOn (int note, int velocity = 100, int offset = 0)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), offset);
    }
    void noteOff (int note, int offset = 0) { midi.addEvent (juce::MidiMessage::noteOff (1, note), offset); }
    void controller (int number, int value, int offset = 0)
    {
        midi.addEvent (juce::MidiMessage::controllerEvent (1, number, value), offset);
    }

    /** Renders one block of n samples with the queued MIDI, then clears the queue. */
    void block (int n = 64)
    {
        buffer.setSize (2, n, false, false, true);
        buffer.clear();
        engine.render (buffer, midi, params, transport, pattern);
        midi.clear();
    }

    /** Index of the active voice playing note, or -1. */
    int voicePlaying (int note) const
    {
        for (int i = 0; i < SynthEngine::numVoices; ++i)
            if (engine.getVoices()[(size_t) i].active && engine.getVoices()[(size_t) i].note == note)
                return i;
        return -1;
    }

    const Voice& voice (int index) const { return engine.getVoices()[(size_t) index]; }

    SynthEngine engine;
    EngineParams params = defaultEngineParams();
    HostTransport transport;
    AcidPattern pattern;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer;
};
