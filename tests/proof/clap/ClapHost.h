#pragma once

// A small CLAP host for the tests: loads a module, makes instances, runs them on this thread as the
// host's main and audio thread, and records what the plug-in tells the host.

#include "../../../plugin/clap/ClapInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>
#include <vector>

/** A loaded CLAP module: its entry initialised, its plug-in factory. */
class ClapModule
{
public:
    explicit ClapModule (const std::string& path);
    ~ClapModule();

    bool ok() const noexcept { return factory != nullptr; }
    const clap_plugin_factory_t* getFactory() const noexcept { return factory; }
    const clap_plugin_entry_t* getEntry() const noexcept { return entry; }
    std::string error;

private:
    void* handle = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    const clap_plugin_factory_t* factory = nullptr;
};

/** One event as the host queues it for a block. */
struct ClapInputEvent
{
    std::vector<uint8_t> bytes;
    const clap_event_header_t* header() const
    {
        return reinterpret_cast<const clap_event_header_t*> (bytes.data());
    }
};

ClapInputEvent clapNote (uint16_t type, uint32_t time, int key, double velocity, int channel = 0);
ClapInputEvent clapParamValue (uint32_t time, clap_id id, double value);
ClapInputEvent clapMidi (uint32_t time, uint8_t status, uint8_t data1, uint8_t data2);
ClapInputEvent clapNoteExpression (uint32_t time, int32_t expressionId, int32_t noteId, int channel, int key,
                                   double value);

/** One instance with the host side it talks to. */
class ClapInstance
{
public:
    struct HostOptions
    {
        bool offerTimers = true;
        bool offerThreadCheck = true;
        bool offerParams = true;
    };

    ClapInstance (const ClapModule& module, HostOptions options);
    ClapInstance (const ClapModule& module) : ClapInstance (module, HostOptions{}) {}
    ~ClapInstance();

    bool ok() const noexcept { return plugin != nullptr; }
    const clap_plugin_t* get() const noexcept { return plugin; }

    template <typename Extension>
    const Extension* extension (const char* id) const
    {
        return plugin != nullptr ? static_cast<const Extension*> (plugin->get_extension (plugin, id))
                                 : nullptr;
    }

    bool activate (double sampleRate, uint32_t maxFrames);
    void deactivate();

    /** Runs one block of frames into left and right (sized to frames); events are sorted by the caller. */
    clap_process_status process (uint32_t frames, const std::vector<ClapInputEvent>& events, float* left,
                                 float* right, const clap_event_transport_t* transport = nullptr);
    /** Runs the host's timers once, as a host's main loop does between blocks. */
    void runTimers();

    bool saveState (juce::MemoryBlock& blob) const;
    bool loadState (const juce::MemoryBlock& blob, size_t cutAfter = SIZE_MAX) const;

    std::vector<std::vector<uint8_t>> outputEvents; ///< what the plug-in pushed in the last block or flush
    int flushRequests = 0, dirtyMarks = 0, processRequests = 0;
    std::vector<clap_id> timers;

    static const clap_output_events_t* outputList (ClapInstance& instance);

private:
    static const void* hostExtension (const clap_host_t* host, const char* id);
    static ClapInstance& of (const clap_host_t* host)
    {
        return *static_cast<ClapInstance*> (host->host_data);
    }

    HostOptions options;
    clap_host_t host{};
    const clap_plugin_t* plugin = nullptr;
    bool active = false, processing = false;
    clap_output_events_t outputs{};
};

/** A CLAP instance behind the framework's processor interface, so the proofs' block loop renders it
    exactly as it renders a hosted VST3 or the processor itself: MIDI as CLAP note and MIDI events, the
    play head as the CLAP transport. */
class ClapHostedProcessor final : public juce::AudioProcessor
{
public:
    explicit ClapHostedProcessor (const ClapModule& module);

    ClapInstance instance;

    const juce::String getName() const override { return "morvel one (CLAP)"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override { instance.saveState (destData); }
    void setStateInformation (const void* data, int sizeInBytes) override
    {
        instance.loadState (juce::MemoryBlock (data, (size_t) sizeInBytes));
    }

private:
    std::vector<ClapInputEvent> events;
};
