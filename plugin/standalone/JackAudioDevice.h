#pragma once

#include "JackLibrary.h"
#include "ShortMidiQueue.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <vector>

namespace morvel
{
/** The standalone's JACK device: one JACK client ("<client name>") with an audio port per channel of the
    devices it stands for ("in_1", ..., "out_1", ...) and a MIDI input port, "midi_in", so that a controller
    routed in the JACK graph plays the instrument. One client means one thread that JACK wakes each
    period, whatever is connected.

    The MIDI port is read at the start of each period and its whole channel messages reach the processor's
    message collector after the block, so they play in the next block near the position they had in their
    period. Nothing on JACK's thread locks or allocates here; the callback's swap waits, on the caller's
    thread, for a running period to end. libjack's threads are never cancelled inside our callbacks
    (JackThreadCancellation.h): closing a client waits for a period or a notice in progress.

    When the server goes away the device stays, reports the loss (getLastError(), isWaitingForServer(),
    the callback's audioDeviceError) and tries once a second, on the message thread, to reach a server
    again; one that answers gets the ports, connections and callback the device had. */
class JackAudioDevice final : public juce::AudioIODevice, private juce::Timer
{
public:
    /** Opens the client (not yet active); isUsable() tells whether the server answered. The device names
        are JACK client names whose ports ours connect to when opened. */
    JackAudioDevice (const JackLibrary& jack, const juce::String& clientName,
                     const juce::String& inputDeviceName, const juce::String& outputDeviceName,
                     juce::MidiMessageCollector& midiCollector);
    ~JackAudioDevice() override;

    bool isUsable() const noexcept { return client != nullptr; }
    /** True from the server's shutdown until a server answers again. */
    bool isWaitingForServer() const noexcept { return serverGone.load(); }

    /** Message thread: what the server's shutdown notice leads to (called by it; public for tests). The
        callback is told and stopped, the retries started; the dead client is closed before the next
        client of this process opens (closeClientsOfStoppedServers) or with the device. */
    void handleServerShutdown();
    /** Message thread: one attempt to reach a server again (the retry timer's; public for tests). True
        when the device has a client again, open and playing as before if it was. */
    bool reconnect();

    /** Message thread: closes the clients of devices whose server has shut down. JACK frees them itself
        when the next client of this process opens (after which closing them crashes), so every client
        open calls this first. */
    static void closeClientsOfStoppedServers();

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override { return getCurrentBufferSizeSamples(); }

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override { return deviceIsOpen; }
    void start (juce::AudioIODeviceCallback* newCallback) override;
    void stop() override { start (nullptr); }
    bool isPlaying() override { return callback.load() != nullptr; }
    juce::String getLastError() override { return lastError; }

    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return latencyOf (outputPorts, JackPlaybackLatency); }
    int getInputLatencyInSamples() override { return latencyOf (inputPorts, JackCaptureLatency); }
    int getXRunCount() const noexcept override { return xruns.load (std::memory_order_relaxed); }

    const juce::String inputDeviceName, outputDeviceName;

private:
    static int processCallback (jack_nframes_t numFrames, void* self);
    static int xrunCallback (void* self);
    static void shutdownCallback (void* self);
    void process (jack_nframes_t numFrames) noexcept;
    bool openClient();
    void closeDeadClient();
    void timerCallback() override;

    juce::StringArray portsOfClient (const juce::String& otherClient, unsigned long flags) const;
    void connectPorts (const std::vector<jack_port_t*>& ours, const juce::StringArray& theirs,
                       const juce::BigInteger& wanted, bool oursAreOutputs);
    int latencyOf (const std::vector<jack_port_t*>& ports, jack_latency_callback_mode_t mode) const;

    const JackLibrary& jack;
    const juce::String clientName;
    juce::MidiMessageCollector& collector;
    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> inputPorts, outputPorts;
    jack_port_t* midiPort = nullptr;
    std::vector<float*> inputBuffers, outputBuffers; // sized with the ports: the period only fills them
    juce::BigInteger activeInputs, activeOutputs;
    std::vector<bool> inputWanted, outputWanted;
    bool deviceIsOpen = false;
    juce::String lastError;
    // Set by the first of the notices libjack may give for one shutdown, cleared by the next client.
    bool shutdownHandled = false;
    // What the device was doing when its server went, for the server that answers next.
    bool reopenWhenBack = false;
    juce::BigInteger inputsWhenGone, outputsWhenGone;
    juce::AudioIODeviceCallback* callbackWhenGone = nullptr;

    std::atomic<juce::AudioIODeviceCallback*> callback{nullptr};
    std::atomic<bool> inPeriod{false};
    std::atomic<bool> serverGone{false};
    std::atomic<int> xruns{0};
    std::atomic<double> sampleRate{44100.0};
    ShortMidiQueue midiQueue;
    // Made on the message thread, copied by the server's shutdown notice.
    juce::WeakReference<JackAudioDevice> selfReference;

    JUCE_DECLARE_WEAK_REFERENCEABLE (JackAudioDevice)
    JUCE_DECLARE_NON_COPYABLE (JackAudioDevice)
};
} // namespace morvel
