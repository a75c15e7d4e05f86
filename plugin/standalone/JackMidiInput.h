#pragma once

#include "JackLibrary.h"
#include "ShortMidiQueue.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace morvel
{
/** A JACK MIDI input port ("<client name>:midi_in") for the standalone application, open while its audio
    device is a JACK one, so that a controller routed in the JACK graph plays the instrument.

    JACK delivers the port's events on its own real-time thread, which only copies them into a lock-free
    queue. The audio device callback empties the queue into the message collector that already feeds the
    processor's MIDI from the system's MIDI inputs, so a message plays in the next block, near the
    position it had in its period. */
class JackMidiInput : private juce::ChangeListener, private juce::AudioIODeviceCallback
{
public:
    JackMidiInput (juce::AudioDeviceManager& deviceManager, juce::MidiMessageCollector& collector,
                   const juce::String& clientName);
    ~JackMidiInput() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void followAudioDevice();
    void open();
    void close();

    static int process (jack_nframes_t numFrames, void* self);
    void receive (jack_nframes_t numFrames) noexcept;
    static void serverShutDown (void* self);

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceStopped() override {}

    juce::AudioDeviceManager& deviceManager;
    juce::MidiMessageCollector& collector;
    const juce::String clientName;
    const JackLibrary* jack = nullptr;
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    ShortMidiQueue queue;
    std::atomic<double> sampleRate{44100.0};
    std::atomic<bool> serverGone{false};

    JUCE_DECLARE_NON_COPYABLE (JackMidiInput)
};
} // namespace morvel
