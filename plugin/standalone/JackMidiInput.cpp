/*
 * Keeps a JACK client with one MIDI port open while the device manager's current device is a JACK
 * one. Change messages from the manager open or close the client; JACK's thread then fills the
 * queue, and the audio callback empties it into the collector. The two threads share the queue,
 * while the sample rate and the notice that the server has gone pass through atomics.
 */
#include "JackMidiInput.h"

#include "JackMidiBridge.h"

namespace morvel
{
JackMidiInput::JackMidiInput (juce::AudioDeviceManager& manager, juce::MidiMessageCollector& messageCollector,
                              const juce::String& name)
    : deviceManager (manager), collector (messageCollector), clientName (name)
{
    deviceManager.addAudioCallback (this);
    deviceManager.addChangeListener (this);
    // A device may already be running, and no change message would announce it.
    followAudioDevice();
}

JackMidiInput::~JackMidiInput()
{
    // The listener goes first, so that no change message can reopen the client after close().
    deviceManager.removeChangeListener (this);
    close();
    deviceManager.removeAudioCallback (this);
}

void JackMidiInput::changeListenerCallback (juce::ChangeBroadcaster*)
{
    followAudioDevice();
}

// Can run after any change message: open() returns early when a client exists and close() when
// there is none.
void JackMidiInput::followAudioDevice()
{
    // A client whose server has gone is dead; the next server needs a new one.
    if (serverGone)
        close();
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
    // Reset for the new client before its shutdown callback is registered, so that a notice from
    // this server isn't overwritten.
    serverGone = false;
    jack->onShutdown (client, &JackMidiInput::serverShutDown, this);
    // Activation comes last because process() may run from then on and uses the port. If a step
    // fails, the client is closed and both pointers are cleared, so a later change message can
    // start afresh.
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
    // Deactivating ends the process callbacks before the client and port they use are given up.
    jack->deactivate (client);
    jack->clientClose (client);
    client = nullptr;
    port = nullptr;
}

int JackMidiInput::process (jack_nframes_t numFrames, void* self)
{
    static_cast<JackMidiInput*> (self)->receive (numFrames);
    // Zero tells JACK to keep calling; another value would report an error.
    return 0;
}

void JackMidiInput::receive (jack_nframes_t numFrames) noexcept
{
    jack_midi_bridge::queueEvents (*jack, jack->portGetBuffer (port, numFrames), queue);
}

void JackMidiInput::serverShutDown (void* self)
{
    // Only sets a flag, as this is JACK's thread; followAudioDevice() closes the client when it
    // next runs.
    static_cast<JackMidiInput*> (self)->serverGone = true;
}

void JackMidiInput::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // The fallback keeps the division in deliver() away from a zero rate.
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

    // The counter is in milliseconds and the collector works in seconds: 2500 becomes 2.5.
    jack_midi_bridge::deliver (queue, collector, juce::Time::getMillisecondCounterHiRes() * 0.001,
                               sampleRate.load());
}
} // namespace morvel
