#include "JackAudioDevice.h"

#include "JackMidiBridge.h"
#include "JackThreadCancellation.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace morvel
{
namespace
{
// Message thread only: every device alive, for closing the clients of a server that has shut down.
std::vector<JackAudioDevice*>& liveDevices()
{
    static std::vector<JackAudioDevice*> devices;
    return devices;
}
} // namespace

JackAudioDevice::JackAudioDevice (const JackLibrary& jackLibrary, const juce::String& ourClientName,
                                  const juce::String& inputName, const juce::String& outputName,
                                  juce::MidiMessageCollector& midiCollector)
    : juce::AudioIODevice (outputName.isNotEmpty() ? outputName : inputName, "JACK"),
      inputDeviceName (inputName), outputDeviceName (outputName), jack (jackLibrary),
      clientName (ourClientName), collector (midiCollector)
{
    selfReference = this;
    liveDevices().push_back (this);
    if (!openClient())
        lastError = "No JACK server is running";
}

JackAudioDevice::~JackAudioDevice()
{
    masterReference.clear();
    stopTimer();
    close();
    // A client still held after its server went is safe to close: no client has opened since.
    if (client != nullptr)
        jack.clientClose (client);
    auto& devices = liveDevices();
    devices.erase (std::remove (devices.begin(), devices.end(), this), devices.end());
}

bool JackAudioDevice::openClient()
{
    closeClientsOfStoppedServers();
    jack_status_t status{};
    client = jack.clientOpen (clientName.toRawUTF8(), JackNoStartServer, &status);
    if (client == nullptr)
        return false;
    serverGone.store (false);
    shutdownHandled = false;
    // One port of ours for each channel of the devices we stand for; connected when opened.
    inputPorts.clear();
    outputPorts.clear();
    for (int i = 0; i < getInputChannelNames().size(); ++i)
        inputPorts.push_back (jack.portRegister (client, ("in_" + juce::String (i + 1)).toRawUTF8(),
                                                 JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
    for (int i = 0; i < getOutputChannelNames().size(); ++i)
        outputPorts.push_back (jack.portRegister (client, ("out_" + juce::String (i + 1)).toRawUTF8(),
                                                  JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
    midiPort = jack.portRegister (client, "midi_in", JACK_DEFAULT_MIDI_TYPE,
                                  JackPortIsInput | JackPortIsTerminal, 0);
    inputBuffers.assign (inputPorts.size(), nullptr);
    outputBuffers.assign (outputPorts.size(), nullptr);
    inputWanted.assign (inputPorts.size(), false);
    outputWanted.assign (outputPorts.size(), false);

    jack.setProcessCallback (client, &JackAudioDevice::processCallback, this);
    jack.setXrunCallback (client, &JackAudioDevice::xrunCallback, this);
    jack.onShutdown (client, &JackAudioDevice::shutdownCallback, this);
    return true;
}

void JackAudioDevice::closeDeadClient()
{
    if (client == nullptr || !serverGone.load())
        return;
    // JACK's shutdown notes say the client is to be closed from another thread than the notice's; it
    // must be done before the process opens its next client.
    jack.clientClose (client);
    client = nullptr;
    inputPorts.clear();
    outputPorts.clear();
    midiPort = nullptr;
    inputWanted.clear();
    outputWanted.clear();
}

void JackAudioDevice::closeClientsOfStoppedServers()
{
    for (auto* device : liveDevices())
        device->closeDeadClient();
}

void JackAudioDevice::handleServerShutdown()
{
    // Once per shutdown: libjack may give the notice on two threads.
    if (!serverGone.load() || shutdownHandled)
        return;
    shutdownHandled = true;
    reopenWhenBack = deviceIsOpen;
    inputsWhenGone = activeInputs;
    outputsWhenGone = activeOutputs;
    deviceIsOpen = false;
    callbackWhenGone = callback.exchange (nullptr);
    // A period that took the callback before the swap may still be in it.
    while (inPeriod.load())
        std::this_thread::yield();
    // The dead client stays until the next client of this process opens or the device goes. Closed now,
    // libjack would cancel its notification thread while it may still handle the server's last notices,
    // inside libjack's own lock, which then stays taken: the next close would wait for it for ever.
    lastError = "The JACK server has shut down";
    if (callbackWhenGone != nullptr)
    {
        callbackWhenGone->audioDeviceError (lastError);
        callbackWhenGone->audioDeviceStopped();
    }
    startTimer (1000);
}

bool JackAudioDevice::reconnect()
{
    if (client != nullptr && !serverGone.load())
        return true;
    if (!openClient())
        return false;
    stopTimer();
    lastError.clear();
    const auto reopen = std::exchange (reopenWhenBack, false);
    auto* const resumed = std::exchange (callbackWhenGone, nullptr);
    if (reopen && open (inputsWhenGone, outputsWhenGone, 0.0, 0).isEmpty() && resumed != nullptr)
        start (resumed);
    return true;
}

void JackAudioDevice::timerCallback()
{
    reconnect();
}

juce::StringArray JackAudioDevice::portsOfClient (const juce::String& otherClient, unsigned long flags) const
{
    juce::StringArray names;
    if (client == nullptr || otherClient.isEmpty())
        return names;
    // JACK names a port "client:port", so "system:capture_1" belongs to "system". The whole client
    // name has to match, not just its beginning.
    for (const auto& port : jack.audioPorts (client, flags))
        if (port.upToFirstOccurrenceOf (":", false, false) == otherClient)
            names.add (port);
    return names;
}

juce::StringArray JackAudioDevice::getOutputChannelNames()
{
    // Our outputs play into the other client's inputs.
    juce::StringArray names;
    for (const auto& port : portsOfClient (outputDeviceName, JackPortIsInput))
        names.add (port.fromFirstOccurrenceOf (":", false, false));
    return names;
}

juce::StringArray JackAudioDevice::getInputChannelNames()
{
    juce::StringArray names;
    for (const auto& port : portsOfClient (inputDeviceName, JackPortIsOutput))
        names.add (port.fromFirstOccurrenceOf (":", false, false));
    return names;
}

juce::Array<double> JackAudioDevice::getAvailableSampleRates()
{
    // The server's rate and period are the only ones on offer: JACK sets them for every client.
    if (client == nullptr)
        return {};
    return {getCurrentSampleRate()};
}

juce::Array<int> JackAudioDevice::getAvailableBufferSizes()
{
    if (client == nullptr)
        return {};
    return {getCurrentBufferSizeSamples()};
}

int JackAudioDevice::getCurrentBufferSizeSamples()
{
    return client != nullptr && !serverGone.load() ? (int) jack.getBufferSize (client) : 0;
}

double JackAudioDevice::getCurrentSampleRate()
{
    return client != nullptr && !serverGone.load() ? (double) jack.getSampleRate (client) : 0.0;
}

juce::String JackAudioDevice::open (const juce::BigInteger& inputChannels,
                                    const juce::BigInteger& outputChannels, double, int)
{
    close();
    // Chosen again after its server went: a server that answers now takes the device back.
    if ((client == nullptr || serverGone.load()) && !openClient())
    {
        lastError = "No JACK server is running";
        return lastError;
    }
    stopTimer();
    lastError.clear();
    activeInputs.clear();
    activeOutputs.clear();
    for (size_t i = 0; i < inputPorts.size(); ++i)
    {
        inputWanted[i] = inputChannels[(int) i] && inputPorts[i] != nullptr;
        activeInputs.setBit ((int) i, inputWanted[i]);
    }
    for (size_t i = 0; i < outputPorts.size(); ++i)
    {
        outputWanted[i] = outputChannels[(int) i] && outputPorts[i] != nullptr;
        activeOutputs.setBit ((int) i, outputWanted[i]);
    }
    sampleRate.store (getCurrentSampleRate());
    xruns.store (0, std::memory_order_relaxed);
    if (jack.activate (client) != 0)
    {
        lastError = "JACK refused to activate the client";
        return lastError;
    }
    deviceIsOpen = true;
    connectPorts (inputPorts, portsOfClient (inputDeviceName, JackPortIsOutput), activeInputs, false);
    connectPorts (outputPorts, portsOfClient (outputDeviceName, JackPortIsInput), activeOutputs, true);
    return lastError;
}

// Pairs ports by position, our first with their first, and stops at the end of the shorter list,
// as the other client's ports may have changed since ours were registered. JACK takes the source
// port first, so the direction decides the order of the arguments.
void JackAudioDevice::connectPorts (const std::vector<jack_port_t*>& ours, const juce::StringArray& theirs,
                                    const juce::BigInteger& wanted, bool oursAreOutputs)
{
    for (int i = 0; i < theirs.size() && i < (int) ours.size(); ++i)
    {
        if (!wanted[i])
            continue;
        const char* own = jack.portName (ours[(size_t) i]);
        const auto* other = theirs[i].toRawUTF8();
        // A connection that exists already is fine; the user may have made it in the graph.
        const auto result =
            oursAreOutputs ? jack.connect (client, own, other) : jack.connect (client, other, own);
        if (result != 0 && result != EEXIST)
            lastError = "Cannot connect " + juce::String (own) + " to " + theirs[i];
    }
}

void JackAudioDevice::close()
{
    stop();
    reopenWhenBack = false;
    if (deviceIsOpen && client != nullptr && !serverGone.load())
        jack.deactivate (client);
    deviceIsOpen = false;
}

void JackAudioDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (newCallback == nullptr)
        callbackWhenGone = nullptr;
    if (!deviceIsOpen && newCallback != nullptr)
        return;
    if (newCallback == callback.load())
        return;
    if (newCallback != nullptr)
        newCallback->audioDeviceAboutToStart (this);
    auto* const oldCallback = callback.exchange (newCallback);
    // A period that took the old callback before the swap may still be in it.
    while (inPeriod.load())
        std::this_thread::yield();
    if (oldCallback != nullptr)
        oldCallback->audioDeviceStopped();
}

int JackAudioDevice::processCallback (jack_nframes_t numFrames, void* self)
{
    runHoldingOffCancellation ([&] { static_cast<JackAudioDevice*> (self)->process (numFrames); });
    return 0;
}

void JackAudioDevice::process (jack_nframes_t numFrames) noexcept
{
    // Packs the buffers of the wanted ports together: with ports 0 and 2 wanted out of three, they
    // fill slots 0 and 1 and the count is 2. The pointers are fetched anew each period because
    // JACK may change them.
    int numInputs = 0;
    int numOutputs = 0;
    for (size_t i = 0; i < inputPorts.size(); ++i)
        if (inputWanted[i])
            inputBuffers[(size_t) numInputs++] =
                static_cast<float*> (jack.portGetBuffer (inputPorts[i], numFrames));
    for (size_t i = 0; i < outputPorts.size(); ++i)
        if (outputWanted[i])
            outputBuffers[(size_t) numOutputs++] =
                static_cast<float*> (jack.portGetBuffer (outputPorts[i], numFrames));
    if (midiPort != nullptr)
        jack_midi_bridge::queueEvents (jack, jack.portGetBuffer (midiPort, numFrames), midiQueue);

    // Must be set before the callback is loaded. Since start swaps the pointer first and then
    // waits on this flag, a period is either seen by that wait or loads the new pointer. In the
    // other order, start could find the flag clear while this period was about to enter the old
    // callback.
    inPeriod.store (true);
    if (auto* current = callback.load())
    {
        current->audioDeviceIOCallbackWithContext (inputBuffers.data(), numInputs, outputBuffers.data(),
                                                   numOutputs, (int) numFrames, {});
        // Follows the audio callback, so messages queued in this period are passed on once its
        // block is done. The counter times 0.001 gives seconds, the clock that
        // MidiMessageCollector works with.
        jack_midi_bridge::deliver (midiQueue, collector, juce::Time::getMillisecondCounterHiRes() * 0.001,
                                   sampleRate.load());
    }
    else
    {
        // JACK does not clear output buffers itself, so old samples could sound if they were left
        // alone.
        for (int i = 0; i < numOutputs; ++i)
            juce::FloatVectorOperations::clear (outputBuffers[(size_t) i], (int) numFrames);
        // Notes that came while nothing played are not kept for later.
        midiQueue.popAll ([] (const ShortMidiQueue::Message&) {});
    }
    inPeriod.store (false);
}

int JackAudioDevice::xrunCallback (void* self)
{
    runHoldingOffCancellation (
        [self] { static_cast<JackAudioDevice*> (self)->xruns.fetch_add (1, std::memory_order_relaxed); });
    return 0;
}

void JackAudioDevice::shutdownCallback (void* self)
{
    // JACK's thread: the server has gone and the client with it. The rest happens on the message thread,
    // if the device is still there by then; the message may arrive, and the client be closed, before
    // this callback has returned.
    runHoldingOffCancellation (
        [self]
        {
            auto* device = static_cast<JackAudioDevice*> (self);
            device->serverGone.store (true);
            juce::MessageManager::callAsync (
                [weakDevice = device->selfReference]
                {
                    if (auto* gone = weakDevice.get())
                        gone->handleServerShutdown();
                });
        });
}

// Gives the largest maximum among the ports, in frames: ports at 64 and 128 give 128, and no ports
// give 0.
int JackAudioDevice::latencyOf (const std::vector<jack_port_t*>& ports,
                                jack_latency_callback_mode_t mode) const
{
    int latency = 0;
    for (auto* port : ports)
        if (port != nullptr)
        {
            jack_latency_range_t range{};
            jack.portGetLatencyRange (port, mode, &range);
            latency = juce::jmax (latency, (int) range.max);
        }
    return latency;
}
} // namespace morvel
