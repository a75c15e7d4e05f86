#pragma once

#include "ClapEditorHost.h"
#include "ClapInterface.h"
#include "ClapParameters.h"
#include "ClapPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

namespace morvel
{
class MorvelOneAudioProcessor;
}

namespace morvel::clap
{
class FrameworkRuntime;

/** One instance of the plug-in as a CLAP host sees it: the processor that the other formats wrap, its
    parameters, state, editor and audio. The host's main thread makes the calls the interface puts there
    (creation, activation, state, the editor, timers); its audio thread calls process. */
class ClapPlugin
{
public:
    ClapPlugin (const clap_host_t* host, const clap_plugin_descriptor_t* descriptor);
    ~ClapPlugin();

    const clap_plugin_t* object() const noexcept { return &plugin; }
    static ClapPlugin* from (const clap_plugin_t* plugin) noexcept;

    /** How long an instance at rest (no key held, no voice, its tails cleared) runs before it asks for sleep.
     */
    static constexpr int silentSecondsBeforeSleep = 1;

private:
    bool init();
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    clap_process_status process (const clap_process_t& process);
    const void* extension (const char* id) const;
    void onMainThread();

    void renderPiece (float* const* outputs, int numChannels, uint32_t start, uint32_t end);
    void addMidiEvent (const clap_event_header_t& event, uint32_t pieceStart);
    void addMidi (const juce::MidiMessage& message, int position);
    void addNoteExpression (const clap_event_note_expression_t& expression, int position);
    bool keysHeld() const noexcept;
    bool saveState (const clap_ostream_t* stream);
    bool loadState (const clap_istream_t* stream);
    bool onMainThreadOrUnknown() const;
    void onTimer (clap_id timer);

    template <typename Extension>
    const Extension* hostExtension (const char* id) const
    {
        return host->get_extension != nullptr ? static_cast<const Extension*> (host->get_extension (host, id))
                                              : nullptr;
    }

    static const clap_plugin_audio_ports_t audioPorts;
    static const clap_plugin_note_ports_t notePorts;
    static const clap_plugin_params_t params;
    static const clap_plugin_state_t state;
    static const clap_plugin_latency_t latency;
    static const clap_plugin_render_t render;
    static const clap_plugin_voice_info_t voiceInfo;
    static const clap_plugin_timer_support_t timerSupport;
    static const clap_plugin_gui_t gui;

    const clap_host_t* host;
    clap_plugin_t plugin;
    std::unique_ptr<FrameworkRuntime> runtime;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<ClapParameters> parameters;
    std::unique_ptr<ClapEditorHost> editor;
    ClapPlayHead playHead;

    const clap_host_params_t* hostParams = nullptr;
    const clap_host_thread_check_t* hostThreadCheck = nullptr;
    const clap_host_timer_support_t* hostTimers = nullptr;
    const clap_host_state_t* hostState = nullptr;
    clap_id frameworkTimer = CLAP_INVALID_ID;

    // Sized in activate: the stereo output for hosts that give fewer channels, the MIDI of a block.
    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer midi;
    double sampleRate = 44100.0;
    uint32_t maxFrames = 0;
    bool active = false;
    int64_t silentSamples = 0;
    std::array<uint16_t, 128> heldChannelsOfKey{}; ///< audio thread: keys the host holds, a bit a channel
    /** Audio thread: the channel and key of the latest notes the host started with an id. */
    struct HeldNoteId
    {
        int32_t noteId = -1;
        int16_t channel = 0, key = 0;
    };
    std::array<HeldNoteId, 128> heldNoteIds{};
    size_t nextNoteIdSlot = 0;
    MorvelOneAudioProcessor* morvel = nullptr; ///< the processor as itself
    std::atomic<bool> flushRequested{false};
};
} // namespace morvel::clap
