// The standalone's JACK device against a fake JACK library: which ports it makes and connects, what a
// period hands the audio callback and the processor's MIDI collector, what stop leaves, that a period
// neither allocates nor locks, and what happens when the server shuts down and comes back, also while a
// period is running on a thread of the library's kind.

#include "plugin/standalone/JackAudioDevice.h"
#include "AllocationCounter.h"
#include "LockCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace morvel;

namespace
{
// Used for the port buffers, the reported buffer size and the collector's blocks alike, so one
// runPeriod() matches one block.
constexpr jack_nframes_t periodFrames = 256;

/** One JACK server with a sound card client ("system") and nothing else; ports are slots in a table. */
struct FakeServer
{
    // Each port owns a period of zeroed samples, which tests read back after runPeriod(). A MIDI
    // port has them too, but portGetBuffer hands out midiEvents in their place.
    struct Port
    {
        std::string name;
        unsigned long flags = 0;
        bool midi = false;
        std::vector<float> audio = std::vector<float> (periodFrames, 0.0f);
    };
    struct MidiEvent
    {
        jack_nframes_t time;
        std::vector<jack_midi_data_t> bytes;
    };

    std::vector<Port> ports;
    std::vector<MidiEvent> midiEvents;
    std::vector<std::pair<std::string, std::string>> connections;
    JackProcessCallback process = nullptr;
    void* processArgument = nullptr;
    JackShutdownCallback shutdown = nullptr;
    void* shutdownArgument = nullptr;
    bool active = false;

    // Clients as the JACK library keeps them: a client of a server that has shut down is a zombie until
    // closed, and the library frees every zombie itself when the process opens its next client; closing
    // a freed one is what crashed (jack_client_close after a restart and a scan).
    bool running = true;
    std::uintptr_t clientsOpened = 0;
    std::vector<jack_client_t*> openClients, zombies, freedZombies;
    std::vector<std::string> clientCalls;
    int closesOfFreedClients = 0;
    // From a server's stop until it has exited, its last notices may still reach a client's notification
    // thread, which libjack cancels wherever it is when the client closes, also inside libjack's own
    // lock: that lock stays taken and the process's next close waits for ever.
    bool lastNoticesArriving = false;
    int closesWhileLastNoticesArrive = 0;

    // The library's entries are plain function pointers without captures, so they can reach the
    // server only through one static instance. That is why reset() has to run before each test.
    static FakeServer& get()
    {
        static FakeServer server;
        return server;
    }

    // Starts again from three system ports, which invalidates handles given to an earlier device.
    // The flags are seen from the port's side: a playback port takes audio in, so it is an input,
    // and a capture port is an output.
    void reset()
    {
        *this = FakeServer{};
        ports.push_back ({"system:playback_1", JackPortIsInput | JackPortIsPhysical});
        ports.push_back ({"system:playback_2", JackPortIsInput | JackPortIsPhysical});
        ports.push_back ({"system:capture_1", JackPortIsOutput | JackPortIsPhysical});
    }

    /** The server goes: its clients become zombies and hear of it on the server's notice. */
    void stopServer()
    {
        running = false;
        active = false;
        zombies.insert (zombies.end(), openClients.begin(), openClients.end());
        openClients.clear();
        process = nullptr;
        lastNoticesArriving = true;
        if (shutdown != nullptr)
            shutdown (shutdownArgument);
    }
    /** The stopped server's process has ended: no notice of it arrives any more. */
    void serverExited() { lastNoticesArriving = false; }
    /** A new server: the sound card's ports only. */
    void startServer()
    {
        const auto keepZombies = zombies;
        const auto keepFreed = freedZombies;
        const auto keepCalls = clientCalls;
        const auto keepCloses = closesOfFreedClients;
        const auto keepOpened = clientsOpened;
        const auto keepClosesWhileNoticesArrive = closesWhileLastNoticesArrive;
        reset();
        closesWhileLastNoticesArrive = keepClosesWhileNoticesArrive;
        zombies = keepZombies;
        freedZombies = keepFreed;
        clientCalls = keepCalls;
        closesOfFreedClients = keepCloses;
        clientsOpened = keepOpened;
    }

    // A handle is the port's index plus one, never an address. The first port a device registers
    // follows the three system ports at index 3 and gets handle 4. No handle is null, which JACK
    // uses for a failed registration, and handles survive the vector's growth.
    Port& port (jack_port_t* handle)
    {
        return ports[(size_t) (reinterpret_cast<std::uintptr_t> (handle) - 1)];
    }
    // The result points into the ports vector, so it holds only until the next registration or
    // reset().
    Port* find (const std::string& name)
    {
        for (auto& candidate : ports)
            if (candidate.name == name)
                return &candidate;
        return nullptr;
    }
    // Calls the device's callback directly on the test's thread. The counters are per thread, so
    // this is what lets a test arm them around a period.
    void runPeriod() { process (periodFrames, processArgument); }
};

/** libjack's process thread, for the tests that need a real one: it runs one period, then waits. Closing
    or deactivating the client ends it as libjack does, with an asynchronous pthread_cancel wherever it
    is, and waits for it to end. */
struct FakeProcessThread
{
    pthread_t thread{};
    bool running = false;
    JackProcessCallback process = nullptr;
    void* processArgument = nullptr;
    std::atomic<bool> cancelSent{false};

    static FakeProcessThread& get()
    {
        static FakeProcessThread processThread;
        return processThread;
    }

    void start()
    {
        process = FakeServer::get().process;
        processArgument = FakeServer::get().processArgument;
        cancelSent.store (false);
        running = pthread_create (&thread, nullptr, &FakeProcessThread::run, this) == 0;
    }
    void cancelAndJoin()
    {
        if (!running)
            return;
        pthread_cancel (thread);
        cancelSent.store (true);
        pthread_join (thread, nullptr);
        running = false;
    }
    static void* run (void* self)
    {
        pthread_setcanceltype (PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
        auto& processThread = *static_cast<FakeProcessThread*> (self);
        processThread.process (periodFrames, processThread.processArgument);
        for (;;)
            pause();
    }
};

jack_client_t* openFakeClient (const char* name, jack_options_t, jack_status_t*, ...)
{
    auto& server = FakeServer::get();
    if (!server.running)
    {
        server.clientCalls.push_back ("open refused");
        return nullptr;
    }
    server.freedZombies.insert (server.freedZombies.end(), server.zombies.begin(), server.zombies.end());
    server.zombies.clear();
    auto* client = reinterpret_cast<jack_client_t*> (0x1000 + ++server.clientsOpened);
    server.openClients.push_back (client);
    server.clientCalls.push_back (std::string ("open ") + name);
    return client;
}

int closeFakeClient (jack_client_t* client)
{
    auto& server = FakeServer::get();
    const auto remove = [client] (std::vector<jack_client_t*>& list)
    {
        const auto found = std::find (list.begin(), list.end(), client);
        if (found == list.end())
            return false;
        list.erase (found);
        return true;
    };
    FakeProcessThread::get().cancelAndJoin();
    if (std::find (server.freedZombies.begin(), server.freedZombies.end(), client) !=
        server.freedZombies.end())
        ++server.closesOfFreedClients;
    const auto wasZombie = remove (server.zombies);
    if (wasZombie && server.lastNoticesArriving)
        ++server.closesWhileLastNoticesArrive;
    server.clientCalls.push_back (wasZombie ? "close zombie" : "close");
    remove (server.openClients);
    return 0;
}

JackLibrary fakeJack()
{
    JackLibrary jack;
    jack.clientOpen = &openFakeClient;
    jack.clientClose = &closeFakeClient;
    jack.activate = [] (jack_client_t*)
    {
        FakeServer::get().active = true;
        return 0;
    };
    jack.deactivate = [] (jack_client_t*)
    {
        FakeProcessThread::get().cancelAndJoin();
        FakeServer::get().active = false;
        return 0;
    };
    jack.setProcessCallback = [] (jack_client_t*, JackProcessCallback callback, void* argument)
    {
        FakeServer::get().process = callback;
        FakeServer::get().processArgument = argument;
        return 0;
    };
    jack.setXrunCallback = [] (jack_client_t*, JackXRunCallback, void*) { return 0; };
    jack.onShutdown = [] (jack_client_t*, JackShutdownCallback callback, void* argument)
    {
        FakeServer::get().shutdown = callback;
        FakeServer::get().shutdownArgument = argument;
    };
    jack.portRegister =
        [] (jack_client_t*, const char* name, const char* type, unsigned long flags, unsigned long)
    {
        auto& server = FakeServer::get();
        server.ports.push_back (
            {std::string ("morvel one:") + name, flags, std::string (type) == JACK_DEFAULT_MIDI_TYPE});
        return reinterpret_cast<jack_port_t*> ((std::uintptr_t) server.ports.size());
    };
    jack.portName = [] (const jack_port_t* port)
    { return FakeServer::get().port (const_cast<jack_port_t*> (port)).name.c_str(); };
    jack.portGetBuffer = [] (jack_port_t* port, jack_nframes_t) -> void*
    {
        auto& found = FakeServer::get().port (port);
        return found.midi ? static_cast<void*> (&FakeServer::get().midiEvents) : found.audio.data();
    };
    jack.midiGetEventCount = [] (void* buffer)
    { return (std::uint32_t) static_cast<std::vector<FakeServer::MidiEvent>*> (buffer)->size(); };
    jack.midiEventGet = [] (jack_midi_event_t* event, void* buffer, std::uint32_t index)
    {
        auto& events = *static_cast<std::vector<FakeServer::MidiEvent>*> (buffer);
        event->time = events[index].time;
        event->size = events[index].bytes.size();
        event->buffer = events[index].bytes.data();
        return 0;
    };
    jack.getPorts = [] (jack_client_t*, const char*, const char*, unsigned long flags)
    {
        static std::vector<const char*> names;
        names.clear();
        for (auto& port : FakeServer::get().ports)
            if (!port.midi && (port.flags & flags) == flags)
                names.push_back (port.name.c_str());
        names.push_back (nullptr);
        return names.data();
    };
    jack.free = [] (void*) {};
    jack.connect = [] (jack_client_t*, const char* source, const char* destination)
    {
        FakeServer::get().connections.emplace_back (source, destination);
        return 0;
    };
    jack.getSampleRate = [] (jack_client_t*) -> jack_nframes_t { return 48000; };
    jack.getBufferSize = [] (jack_client_t*) -> jack_nframes_t { return periodFrames; };
    jack.portGetLatencyRange = [] (jack_port_t*, jack_latency_callback_mode_t, jack_latency_range_t* range) {
        *range = {periodFrames, periodFrames};
    };
    return jack;
}

/** Writes a known value into every output and counts its calls; allocates nothing while running. */
struct ConstantCallback final : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        channelsSeen = numOutputs;
        for (int channel = 0; channel < numOutputs; ++channel)
            juce::FloatVectorOperations::fill (outputs[channel], 0.25f * (float) (channel + 1), numSamples);
        ++periods;
    }
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override { started = device != nullptr; }
    void audioDeviceStopped() override { stopped = true; }
    void audioDeviceError (const juce::String& message) override { errors.add (message); }

    juce::StringArray errors;
    int channelsSeen = 0;
    int periods = 0;
    bool started = false;
    bool stopped = false;
};

/** A period that lasts until its client is closed: it stays in the audio callback until the close has
    cancelled the process thread, and a moment longer. */
struct PeriodUntilClosed final : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        inside.store (true);
        while (!FakeProcessThread::get().cancelSent.load())
            std::this_thread::yield();
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        finished.store (true);
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override { finishedWhenStopped = finished.load(); }

    std::atomic<bool> inside{false}, finished{false};
    bool finishedWhenStopped = false;
};

// Takes what the collector holds and keeps only the bytes, without positions. It allocates, so it
// must stay outside any armed stretch.
std::vector<std::vector<std::uint8_t>> nextBlock (juce::MidiMessageCollector& collector)
{
    juce::MidiBuffer block;
    collector.removeNextBlockOfMessages (block, (int) periodFrames);
    std::vector<std::vector<std::uint8_t>> messages;
    for (const auto metadata : block)
        messages.emplace_back (metadata.data, metadata.data + metadata.numBytes);
    return messages;
}

// The server is reset before a test builds a device, because the device finds and registers its
// ports there. The library and the collector are fixture members, so they outlive a device held by
// the test body.
struct JackAudioDeviceTest : ::testing::Test
{
    void SetUp() override
    {
        FakeServer::get().reset();
        collector.reset (48000.0);
    }

    /** The standalone's case: our client playing into the sound card's two inputs, no audio input. */
    std::unique_ptr<JackAudioDevice> openStereoDevice()
    {
        auto device =
            std::make_unique<JackAudioDevice> (jack, "morvel one", juce::String(), "system", collector);
        juce::BigInteger outputs;
        outputs.setRange (0, 2, true);
        // open reports success as an empty string and failure as a message.
        EXPECT_EQ (device->open ({}, outputs, 48000.0, (int) periodFrames), juce::String());
        return device;
    }

    JackLibrary jack = fakeJack();
    juce::MidiMessageCollector collector;
};
} // namespace

// The ports and channel names are checked before open() and the connections after it: building the
// device registers its ports, opening it activates the client and connects. Channel names lose the
// client prefix, "system:playback_1" becoming "playback_1", and with an empty input name capture_1
// is not offered.
TEST_F (JackAudioDeviceTest, OneClientCarriesTheOutputsAndTheMidiInputAndPlaysIntoTheNamedDevice)
{
    JackAudioDevice device (jack, "morvel one", {}, "system", collector);
    ASSERT_TRUE (device.isUsable());
    EXPECT_EQ (device.getOutputChannelNames(), juce::StringArray ({"playback_1", "playback_2"}));
    EXPECT_TRUE (device.getInputChannelNames().isEmpty());
    EXPECT_EQ (device.getAvailableSampleRates(), juce::Array<double> ({48000.0}));
    EXPECT_EQ (device.getCurrentBufferSizeSamples(), (int) periodFrames);

    auto& server = FakeServer::get();
    ASSERT_NE (server.find ("morvel one:out_1"), nullptr);
    ASSERT_NE (server.find ("morvel one:out_2"), nullptr);
    ASSERT_NE (server.find ("morvel one:midi_in"), nullptr);
    EXPECT_TRUE (server.find ("morvel one:midi_in")->midi);

    juce::BigInteger outputs;
    outputs.setRange (0, 2, true);
    EXPECT_EQ (device.open ({}, outputs, 48000.0, (int) periodFrames), juce::String());
    EXPECT_TRUE (server.active);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"morvel one:out_1", "system:playback_1"}, {"morvel one:out_2", "system:playback_2"}};
    EXPECT_EQ (server.connections, expected);
    EXPECT_EQ (device.getActiveOutputChannels(), outputs);

    device.close();
    EXPECT_FALSE (server.active);
}

// Follows one device through start, a period, stop and start again, looking at both the audio
// buffers and the collector.
TEST_F (JackAudioDeviceTest, APeriodFeedsTheCallbackAndItsMidiReachesTheNextBlock)
{
    const auto device = openStereoDevice();
    ConstantCallback callback;
    device->start (&callback);
    EXPECT_TRUE (callback.started);

    auto& server = FakeServer::get();
    // A note on, a one-byte clock and a note off. The clock is absent from the expected messages,
    // so the device has to drop it and keep the order of the others.
    server.midiEvents = {{3, {0x90, 60, 100}}, {5, {0xf8}}, {100, {0x80, 60, 0}}};
    (void) nextBlock (collector);
    server.runPeriod();
    EXPECT_EQ (callback.periods, 1);
    EXPECT_EQ (callback.channelsSeen, 2);
    // The last sample of the second channel: 0.5 shows that the callback's buffer for channel 1 is
    // out_2's and that the whole period was filled.
    EXPECT_EQ (server.find ("morvel one:out_2")->audio[periodFrames - 1], 0.5f);
    const std::vector<std::vector<std::uint8_t>> expected = {{0x90, 60, 100}, {0x80, 60, 0}};
    EXPECT_EQ (nextBlock (collector), expected);

    // Stopped: silence, and notes that arrive meanwhile are not played later.
    device->stop();
    EXPECT_TRUE (callback.stopped);
    server.midiEvents = {{0, {0x90, 64, 100}}};
    server.runPeriod();
    EXPECT_EQ (callback.periods, 1);
    // This buffer still held 0.25 from the first period, so zero shows that a stopped device
    // writes silence and does not just leave the buffer alone.
    EXPECT_EQ (server.find ("morvel one:out_1")->audio[0], 0.0f);
    // Emptied before restarting, so a note in the next block could only be one kept from the
    // stopped time.
    server.midiEvents.clear();
    device->start (&callback);
    server.runPeriod();
    EXPECT_TRUE (nextBlock (collector).empty());
}

// The first period is a warm-up; then 20 rounds measure a period with MIDI for allocations and one
// without MIDI for locks.
TEST_F (JackAudioDeviceTest, APeriodNeitherAllocatesNorLocks)
{
    const auto device = openStereoDevice();
    ConstantCallback callback;
    device->start (&callback);
    auto& server = FakeServer::get();
    juce::MidiBuffer block;
    block.ensureSize (4096);
    // The collector's queue grows to its working size on first use, as for the system's MIDI.
    server.midiEvents = {{3, {0x90, 60, 100}}, {100, {0x80, 60, 0}}};
    server.runPeriod();
    collector.removeNextBlockOfMessages (block, (int) periodFrames);
    for (int round = 0; round < 20; ++round)
    {
        // Refilling the list allocates, so it has to come before arm().
        server.midiEvents = {{3, {0x90, 60, 100}}, {100, {0x80, 60, 0}}};
        allocation_counter::arm();
        server.runPeriod();
        const auto allocations = allocation_counter::disarm();
        EXPECT_EQ (allocations, 0u) << "round " << round << ", first of " << allocation_counter::firstSize()
                                    << " bytes";
        // Emptying the collector each round keeps its queue at the size the warm-up reached.
        block.clear();
        collector.removeNextBlockOfMessages (block, (int) periodFrames);

        // Without MIDI nothing locks; the framework's collector locks once per message it is given, as it
        // does for the system's MIDI inputs.
        server.midiEvents.clear();
        lock_counter::arm();
        server.runPeriod();
        EXPECT_EQ (lock_counter::disarm(), 0u) << "round " << round;
    }
    // The callback is declared after the device and is destroyed first, so the device has to let
    // go of it here.
    device->stop();
}

TEST_F (JackAudioDeviceTest, AfterItsServerShutsDownTheDeviceSaysSoAndComesBackWithItsCallback)
{
    const auto device = openStereoDevice();
    ConstantCallback callback;
    device->start (&callback);
    auto& server = FakeServer::get();
    server.runPeriod();

    server.stopServer();
    EXPECT_TRUE (device->isWaitingForServer());
    EXPECT_EQ (device->getCurrentSampleRate(), 0.0);
    device->handleServerShutdown();
    EXPECT_TRUE (callback.stopped);
    EXPECT_EQ (callback.errors, juce::StringArray ("The JACK server has shut down"));
    EXPECT_EQ (device->getLastError(), "The JACK server has shut down");
    EXPECT_FALSE (device->isOpen());
    EXPECT_FALSE (device->isPlaying());

    // The retries close the dead client, find no server, then the new one: the same ports, connections
    // and callback as before.
    server.serverExited();
    EXPECT_FALSE (device->reconnect());
    const std::vector<std::string> closedThenRefused = {"close zombie", "open refused"};
    EXPECT_EQ (std::vector<std::string> (server.clientCalls.end() - 2, server.clientCalls.end()),
               closedThenRefused);
    EXPECT_TRUE (device->isWaitingForServer());
    server.startServer();
    callback.started = false;
    EXPECT_TRUE (device->reconnect());
    EXPECT_FALSE (device->isWaitingForServer());
    EXPECT_TRUE (device->getLastError().isEmpty());
    EXPECT_TRUE (server.active);
    EXPECT_TRUE (callback.started);
    EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"morvel one:out_1", "system:playback_1"}, {"morvel one:out_2", "system:playback_2"}};
    EXPECT_EQ (server.connections, expected);
    ASSERT_NE (server.find ("morvel one:midi_in"), nullptr);
    server.runPeriod();
    EXPECT_EQ (callback.periods, 2);
    EXPECT_EQ (server.find ("morvel one:out_2")->audio[0], 0.5f);
    EXPECT_EQ (server.closesOfFreedClients, 0);
}

TEST_F (JackAudioDeviceTest, TheDeadClientIsClosedOnceBeforeTheNextClientOpensInEveryOrder)
{
    // Server stop (s), the shutdown notice reaching the message thread (n), server start (t), another
    // client of the process opening (o: a new device, as a device change or a scan makes), the device
    // chosen again (c: opened), the device deleted (d).
    for (const std::string order :
         {"sntod", "stnod", "stod", "sntd", "std", "snd", "sd", "sntcd", "stcd", "sncd", "sntotd"})
    {
        SCOPED_TRACE (order);
        FakeServer::get().reset();
        auto& server = FakeServer::get();
        auto device = openStereoDevice();
        ConstantCallback callback;
        device->start (&callback);
        std::vector<std::unique_ptr<JackAudioDevice>> others;
        for (const auto step : order)
        {
            if (step == 's')
                server.stopServer();
            else if (step == 't')
                server.startServer();
            else if (step == 'n' && device != nullptr)
                device->handleServerShutdown();
            else if (step == 'o')
                others.push_back (std::make_unique<JackAudioDevice> (jack, "morvel one", juce::String(),
                                                                     "system", collector));
            else if (step == 'c')
            {
                juce::BigInteger outputs;
                outputs.setRange (0, 2, true);
                const auto error = device->open ({}, outputs, 48000.0, (int) periodFrames);
                EXPECT_EQ (error,
                           server.running ? juce::String() : juce::String ("No JACK server is running"));
                EXPECT_EQ (device->isOpen(), server.running);
            }
            else if (step == 'd')
                device.reset();
        }
        others.clear();
        EXPECT_EQ (server.closesOfFreedClients, 0);
        EXPECT_EQ (std::count (server.clientCalls.begin(), server.clientCalls.end(), "close zombie"), 1)
            << "zombies left: " << server.zombies.size()
            << ", freed by the library: " << server.freedZombies.size();
        EXPECT_TRUE (server.openClients.empty());
    }
}

TEST_F (JackAudioDeviceTest, ClosingTheClientOfAGoneServerLetsThePeriodInProgressEnd)
{
    // The server goes while a period is in the callback, and the notice closes the dead client, which
    // cancels the process thread. Cancelled inside the period, the application ended with "terminate
    // called without an active exception".
    const auto device = openStereoDevice();
    PeriodUntilClosed callback;
    device->start (&callback);
    auto& processThread = FakeProcessThread::get();
    processThread.start();
    ASSERT_TRUE (processThread.running);
    while (!callback.inside.load())
        std::this_thread::yield();

    // A client of this process about to open closes the dead one, before the notice is handled.
    FakeServer::get().stopServer();
    JackAudioDevice::closeClientsOfStoppedServers();
    EXPECT_FALSE (processThread.running);
    EXPECT_TRUE (callback.finished.load());
    EXPECT_EQ (FakeServer::get().clientCalls.back(), "close zombie");
    device->handleServerShutdown();
    // The callback hears that it stopped after its last period, not during it.
    EXPECT_TRUE (callback.finishedWhenStopped);
}

TEST_F (JackAudioDeviceTest, TheNoticeLeavesTheDeadClientOpenUntilTheNextClientOpens)
{
    // The notice arrives while the stopped server's last notices may still arrive (a client of another
    // program leaving as the server stops): the dead client is closed by the retry, once the server has
    // exited. libjack may give the notice twice, on two of its threads.
    const auto device = openStereoDevice();
    ConstantCallback callback;
    device->start (&callback);
    auto& server = FakeServer::get();
    server.stopServer();
    device->handleServerShutdown();
    device->handleServerShutdown();
    EXPECT_TRUE (callback.stopped);
    EXPECT_EQ (callback.errors.size(), 1);
    EXPECT_EQ (std::count (server.clientCalls.begin(), server.clientCalls.end(), "close zombie"), 0);

    server.serverExited();
    EXPECT_FALSE (device->reconnect());
    EXPECT_EQ (std::count (server.clientCalls.begin(), server.clientCalls.end(), "close zombie"), 1);
    EXPECT_EQ (server.closesWhileLastNoticesArrive, 0);

    // The second notice lost nothing of what the device was doing.
    server.startServer();
    EXPECT_TRUE (device->reconnect());
    EXPECT_TRUE (device->isOpen());
    EXPECT_TRUE (device->isPlaying());
    server.runPeriod();
    EXPECT_EQ (server.find ("morvel one:out_1")->audio[0], 0.25f);
}
