#include "JackMidiInput.h"

JackMidiInput::JackMidiInput (juce::AudioDeviceManager& manager, juce::MidiMessageCollector& messageCollector,
                              const juce::String& name)
    : deviceManager (manager), collector (messageCollector), clientName (name)
{
    deviceManager.addAudioCallback (this);
    deviceManager.addChangeListener (this);
    followAudioDevice();
}

JackMidiInput::~JackMidiInput()
{
    deviceManager.removeChangeListener (this);
    close();
    deviceManager.removeAudioCallback (this);
}

juce::String JackMidiInput::portName() const
{
    return client != nullptr ? clientName + ":midi_in" : juce::String();
}

void JackMidiInput::changeListenerCallback (juce::ChangeBroadcaster*)
{
    followAudioDevice();
}

void JackMidiInput::followAudioDevice()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device != nullptr && device->getTypeName() == "JACK")
        open();
    else
        close();
}

void JackMidiInput::open()
{
    if (client != nullptr)
        return;
    jack = JackLibrary::get();
    if (jack == nullptr)
        return;
    jack_status_t status{};
    client = jack->clientOpen (clientName.toRawUTF8(), JackNoStartServer, &status);
    if (client == nullptr)
        return;
    port = jack->portRegister (client, "midi_in", JACK_DEFAULT_MIDI_TYPE,
                               JackPortIsInput | JackPortIsTerminal, 0);
    if (port == nullptr || jack->setProcessCallback (client, &JackMidiInput::process, this) != 0 ||
        jack->activate (client) != 0)
    {
        jack->clientClose (client);
        client = nullptr;
        port = nullptr;
    }
}

void JackMidiInput::close()
{
    if (client == nullptr)
        return;
    jack->deactivate (client);
    jack->clientClose (client);
    client = nullptr;
    port = nullptr;
}

int JackMidiInput::process (jack_nframes_t numFrames, void* self)
{
    static_cast<JackMidiInput*> (self)->receive (numFrames);
    return 0;
}

void JackMidiInput::receive (jack_nframes_t numFrames) noexcept
{
    void* buffer = jack->portGetBuffer (port, numFrames);
    if (buffer == nullptr)
        return;
    const auto count = jack->midiGetEventCount (buffer);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        jack_midi_event_t event{};
        if (jack->midiEventGet (&event, buffer, i) != 0)
            continue;
        const auto message = ShortMidiQueue::channelMessage (event.buffer, event.size, event.time);
        if (message.size > 0)
            queue.push (message);
    }
}

void JackMidiInput::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    sampleRate = device->getCurrentSampleRate() > 0.0 ? device->getCurrentSampleRate() : 44100.0;
}

void JackMidiInput::audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs,
                                                      int numOutputs, int numSamples,
                                                      const juce::AudioIODeviceCallbackContext&)
{
    // The device manager mixes what every callback writes: this one adds nothing.
    for (int channel = 0; channel < numOutputs; ++channel)
        if (outputs[channel] != nullptr)
            juce::FloatVectorOperations::clear (outputs[channel], numSamples);

    // Stamped as the collector expects (seconds on the high-resolution counter), so that it places each
    // message in the next block at the position the message had in its period.
    const auto now = juce::Time::getMillisecondCounterHiRes() * 0.001;
    const auto rate = sampleRate.load();
    queue.popAll (
        [&] (const ShortMidiQueue::Message& message)
        {
            collector.addMessageToQueue (
                juce::MidiMessage (message.bytes.data(), message.size, now + message.offset / rate));
        });
}
