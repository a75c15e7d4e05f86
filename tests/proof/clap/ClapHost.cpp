/*
 * Plays the host's side of the CLAP interface, so a built plug-in can be loaded and driven through
 * its C functions alone. ClapModule holds the shared library and its factory, and ClapInstance
 * creates one plug-in from that, so the module must outlive its instances. An instance answers the
 * plug-in's callbacks, which find their way back to it through the pointer stored in the host
 * struct, and it counts requests and collects output events for a caller to look at.
 * ClapHostedProcessor wraps an instance as a JUCE processor, turning each block's MIDI and play
 * head into CLAP events and transport.
 */
#include "ClapHost.h"

#include <dlfcn.h>

#include <cstring>

ClapModule::ClapModule (const std::string& path)
{
    // RTLD_NOW resolves all symbols at once, so a missing one fails here and not in the middle of
    // a later call. RTLD_LOCAL keeps the library's symbols from being used to resolve those of
    // other libraries.
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        error = dlerror();
        return;
    }
    entry = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));
    if (entry == nullptr || !entry->init (path.c_str()))
    {
        error = "no clap_entry, or its init failed";
        // Cleared so that the destructor does not call deinit on an entry whose init did not
        // succeed. The handle stays set and is still closed there.
        entry = nullptr;
        return;
    }
    factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (morvel::clap::pluginFactoryId));
    if (factory == nullptr)
        error = "no plug-in factory";
}

ClapModule::~ClapModule()
{
    // deinit is code inside the library, so it has to run before dlclose unmaps it.
    if (entry != nullptr)
        entry->deinit();
    if (handle != nullptr)
        dlclose (handle);
}

namespace
{
// Copies the whole struct, header first, into bytes the result owns, so events of different sizes
// fit in one vector. Event must be a plain struct that can be copied byte by byte.
template <typename Event>
ClapInputEvent eventOf (const Event& event)
{
    ClapInputEvent stored;
    stored.bytes.resize (sizeof (Event));
    std::memcpy (stored.bytes.data(), &event, sizeof (Event));
    return stored;
}

// Only points at the caller's events, which must stay alive and unchanged while the plug-in reads
// them.
struct EventList
{
    const std::vector<ClapInputEvent>* events;
};
} // namespace

ClapInputEvent clapNote (uint16_t type, uint32_t time, int key, double velocity, int channel)
{
    clap_event_note_t note{};
    note.header = {sizeof (note), time, CLAP_CORE_EVENT_SPACE_ID, type, 0};
    // -1 means no note id: the plug-in has to match the note by its port, channel and key.
    note.note_id = -1;
    note.port_index = 0;
    note.channel = (int16_t) channel;
    note.key = (int16_t) key;
    note.velocity = velocity;
    return eventOf (note);
}

ClapInputEvent clapNoteExpression (uint32_t time, int32_t expressionId, int32_t noteId, int channel, int key,
                                   double value)
{
    clap_event_note_expression_t e{};
    e.header = {sizeof (e), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_EXPRESSION, 0};
    e.expression_id = expressionId;
    // Passed through as given: an id aims at one note, while -1 leaves the matching to channel and
    // key.
    e.note_id = noteId;
    e.port_index = 0;
    e.channel = (int16_t) channel;
    e.key = (int16_t) key;
    e.value = value;
    return eventOf (e);
}

ClapInputEvent clapParamValue (uint32_t time, clap_id id, double value)
{
    clap_event_param_value_t change{};
    change.header = {sizeof (change), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    change.param_id = id;
    // With -1 in all four places the change is for the parameter as a whole, not for a single
    // note, key or channel.
    change.note_id = -1;
    change.port_index = -1;
    change.channel = -1;
    change.key = -1;
    change.value = value;
    return eventOf (change);
}

ClapInputEvent clapMidi (uint32_t time, uint8_t status, uint8_t data1, uint8_t data2)
{
    clap_event_midi_t midi{};
    midi.header = {sizeof (midi), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
    midi.port_index = 0;
    midi.data[0] = status;
    midi.data[1] = data1;
    midi.data[2] = data2;
    return eventOf (midi);
}

// The tables handed out are static and shared by all instances, so their functions keep no state
// themselves and look up the instance from the host pointer they are given.
const void* ClapInstance::hostExtension (const clap_host_t* host, const char* id)
{
    auto& self = of (host);
    // Both questions get a yes, so any thread counts as the main thread and as the audio thread;
    // calls can then all come from one thread.
    static const clap_host_thread_check_t threadCheck{[] (const clap_host_t*) { return true; },
                                                      [] (const clap_host_t*) { return true; }};
    // Rescan and clear requests are accepted and ignored; only flush requests are counted.
    static const clap_host_params_t params{[] (const clap_host_t*, uint32_t) {},
                                           [] (const clap_host_t*, clap_id, uint32_t) {},
                                           [] (const clap_host_t* h) { ++of (h).flushRequests; }};
    static const clap_host_timer_support_t timerSupport{
        [] (const clap_host_t* h, uint32_t, clap_id* timer)
        {
            auto& instance = of (h);
            *timer = (clap_id) instance.timers.size() + 1;
            instance.timers.push_back (*timer);
            return true;
        },
        [] (const clap_host_t* h, clap_id timer)
        {
            auto& list = of (h).timers;
            list.erase (std::remove (list.begin(), list.end(), timer), list.end());
            return true;
        }};
    static const clap_host_state_t state{[] (const clap_host_t* h) { ++of (h).dirtyMarks; }};
    // An extension switched off in the options falls through to the null at the end, just like an
    // unknown id, so a plug-in can be tried against a host that lacks it. The state extension has
    // no such switch.
    if (std::strcmp (id, morvel::clap::extThreadCheck) == 0 && self.options.offerThreadCheck)
        return &threadCheck;
    if (std::strcmp (id, morvel::clap::extParams) == 0 && self.options.offerParams)
        return &params;
    if (std::strcmp (id, morvel::clap::extTimerSupport) == 0 && self.options.offerTimers)
        return &timerSupport;
    if (std::strcmp (id, morvel::clap::extState) == 0)
        return &state;
    return nullptr;
}

const clap_output_events_t* ClapInstance::outputList (ClapInstance& instance)
{
    instance.outputs.ctx = &instance;
    instance.outputs.try_push = [] (const clap_output_events_t* list, const clap_event_header_t* event)
    {
        auto& self = *static_cast<ClapInstance*> (list->ctx);
        const auto* bytes = reinterpret_cast<const uint8_t*> (event);
        // The event is copied in full, by the size in its header, because the plug-in's pointer is
        // good only during this call. The list grows as needed and so never reports being full.
        self.outputEvents.emplace_back (bytes, bytes + event->size);
        return true;
    };
    return &instance.outputs;
}

ClapInstance::ClapInstance (const ClapModule& module, HostOptions hostOptions) : options (hostOptions)
{
    // The host struct is filled in before create_plugin, since the plug-in may keep the pointer
    // and call back through it from then on. That also means this instance must stay at the same
    // address while the plug-in lives.
    host.clap_version = morvel::clap::interfaceVersion;
    host.host_data = this;
    host.name = "morvel proof host";
    host.vendor = "morvel";
    host.url = "";
    host.version = "1";
    host.get_extension = hostExtension;
    // Restart and main-thread callback requests do nothing here; process requests are counted.
    host.request_restart = [] (const clap_host_t*) {};
    host.request_process = [] (const clap_host_t* h) { ++of (h).processRequests; };
    host.request_callback = [] (const clap_host_t*) {};
    if (!module.ok())
        return;
    const auto* descriptor = module.getFactory()->get_plugin_descriptor (module.getFactory(), 0);
    plugin = module.getFactory()->create_plugin (module.getFactory(), &host, descriptor->id);
    // A plug-in whose init fails is destroyed at once and the pointer cleared, so the destructor
    // does not destroy it a second time.
    if (plugin != nullptr && !plugin->init (plugin))
    {
        plugin->destroy (plugin);
        plugin = nullptr;
    }
}

ClapInstance::~ClapInstance()
{
    if (plugin == nullptr)
        return;
    // CLAP wants a plug-in deactivated before it is destroyed.
    deactivate();
    plugin->destroy (plugin);
}

bool ClapInstance::activate (double sampleRate, uint32_t maxFrames)
{
    // Ends any earlier activation first, so calling this again with another rate or block size is
    // allowed.
    deactivate();
    active = plugin->activate (plugin, sampleRate, 1, maxFrames);
    // If activation works but processing does not start, active stays true and a later deactivate
    // still undoes the activation.
    processing = active && plugin->start_processing (plugin);
    return processing;
}

void ClapInstance::deactivate()
{
    // The steps of activate in reverse. Each flag guards its own step, so calling this twice, or
    // before any activate, does nothing.
    if (processing)
        plugin->stop_processing (plugin);
    if (active)
        plugin->deactivate (plugin);
    processing = active = false;
}

clap_process_status ClapInstance::process (uint32_t frames, const std::vector<ClapInputEvent>& events,
                                           float* left, float* right, const clap_event_transport_t* transport)
{
    // The list, the channel pointers and the block all live on this stack frame, which is enough
    // because the plug-in may use them only until process returns.
    EventList list{&events};
    clap_input_events_t input{};
    input.ctx = &list;
    input.size = [] (const clap_input_events_t* in)
    { return (uint32_t) static_cast<EventList*> (in->ctx)->events->size(); };
    input.get = [] (const clap_input_events_t* in, uint32_t index) -> const clap_event_header_t*
    {
        const auto& all = *static_cast<EventList*> (in->ctx)->events;
        return index < all.size() ? all[index].header() : nullptr;
    };
    // The plug-in renders straight into the caller's two buffers, each of which must hold at least
    // frames samples.
    float* channels[2] = {left, right};
    clap_audio_buffer_t output{};
    output.data32 = channels;
    output.channel_count = 2;
    clap_process_t block{};
    // -1 says that this host has no steady sample clock.
    block.steady_time = -1;
    block.frames_count = frames;
    block.transport = transport;
    block.audio_outputs = &output;
    block.audio_outputs_count = 1;
    block.in_events = &input;
    // Cleared for each block, so afterwards outputEvents holds what the latest call sent.
    outputEvents.clear();
    block.out_events = outputList (*this);
    return plugin->process (plugin, &block);
}

void ClapInstance::runTimers()
{
    const auto* timerSupport = extension<clap_plugin_timer_support_t> (morvel::clap::extTimerSupport);
    if (timerSupport == nullptr)
        return;
    // Runs over a copy, because on_timer may register or unregister timers and so change the list
    // during the loop.
    for (const auto timer : std::vector<clap_id> (timers))
        timerSupport->on_timer (plugin, timer);
}

bool ClapInstance::saveState (juce::MemoryBlock& blob) const
{
    const auto* state = extension<clap_plugin_state_t> (morvel::clap::extState);
    if (state == nullptr)
        return false;
    // The false makes the stream replace what blob held before instead of adding to it.
    juce::MemoryOutputStream out (blob, false);
    clap_ostream_t stream{};
    stream.ctx = &out;
    // Takes at most 1000 bytes a call, so the plug-in has to loop on the returned count: 2500
    // bytes arrive as 1000, 1000 and 500.
    stream.write = [] (const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t
    {
        // A host that takes a little at a time.
        const auto part = std::min<uint64_t> (size, 1000);
        static_cast<juce::MemoryOutputStream*> (s->ctx)->write (data, (size_t) part);
        return (int64_t) part;
    };
    return state->save (plugin, &stream);
}

// cutAfter ends the stream early, to show how a plug-in meets a truncated state; a value beyond
// the block's size means the whole block.
bool ClapInstance::loadState (const juce::MemoryBlock& blob, size_t cutAfter) const
{
    const auto* state = extension<clap_plugin_state_t> (morvel::clap::extState);
    if (state == nullptr)
        return false;
    struct Reader
    {
        const juce::MemoryBlock* blob;
        size_t position, end;
    } reader{&blob, 0, std::min (cutAfter, blob.getSize())};
    clap_istream_t stream{};
    stream.ctx = &reader;
    // Hands out at most 777 bytes a call, and 0 at the end. With a 2000 byte block cut after 1500,
    // large reads return 777, then 723, then 0.
    stream.read = [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t
    {
        auto& r = *static_cast<Reader*> (s->ctx);
        const auto part = (size_t) std::min<uint64_t> ({size, (uint64_t) (r.end - r.position), 777});
        std::memcpy (buffer, static_cast<const char*> (r.blob->getData()) + r.position, part);
        r.position += part;
        return (int64_t) part;
    };
    return state->load (plugin, &stream);
}

ClapHostedProcessor::ClapHostedProcessor (const ClapModule& module)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      instance (module)
{
}

void ClapHostedProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    instance.activate (sampleRate, (uint32_t) maximumExpectedSamplesPerBlock);
    // Room made up front, so up to 1024 events in a block do not make the list itself grow.
    events.reserve (1024);
}

void ClapHostedProcessor::releaseResources()
{
    instance.deactivate();
}

void ClapHostedProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    events.clear();
    for (const auto metadata : midi)
    {
        // A note-on with velocity 0 is a note-off to JUCE, so it takes the second branch below.
        const auto message = metadata.getMessage();
        const auto time = (uint32_t) metadata.samplePosition;
        // JUCE counts channels from 1 and CLAP from 0.
        const auto channel = message.getChannel() - 1;
        // Notes as CLAP notes, the rest as MIDI: the two dialects a host speaks.
        if (message.isNoteOn())
            events.push_back (clapNote (CLAP_EVENT_NOTE_ON, time, message.getNoteNumber(),
                                        message.getFloatVelocity(), channel));
        else if (message.isNoteOff())
            events.push_back (clapNote (CLAP_EVENT_NOTE_OFF, time, message.getNoteNumber(),
                                        message.getFloatVelocity(), channel));
        else if (message.getRawDataSize() <= 3)
        {
            const auto* raw = message.getRawData();
            // Data bytes the message lacks are sent as 0: a program change C0 05 goes out as C0 05
            // 00. Messages longer than three bytes, such as SysEx, are not passed on.
            events.push_back (clapMidi (time, raw[0], message.getRawDataSize() > 1 ? raw[1] : 0,
                                        message.getRawDataSize() > 2 ? raw[2] : 0));
        }
    }

    clap_event_transport_t transport{};
    // Stays null without a play head or a position, which tells the plug-in that the host has no
    // transport.
    const clap_event_transport_t* transportPointer = nullptr;
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
        {
            transport.header = {sizeof (transport), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
            if (const auto bpm = position->getBpm())
            {
                // Each flag is set only together with its value; without it the zero in the struct
                // is not to be read as a tempo or a position.
                transport.flags |= CLAP_TRANSPORT_HAS_TEMPO;
                transport.tempo = *bpm;
            }
            if (const auto ppq = position->getPpqPosition())
            {
                transport.flags |= CLAP_TRANSPORT_HAS_BEATS_TIMELINE;
                // CLAP beat times are fixed-point integers: the position is scaled by the factor
                // and rounded, so 1.5 beats become one and a half times the factor.
                transport.song_pos_beats =
                    (clap_beattime) std::llround (*ppq * (double) CLAP_BEATTIME_FACTOR);
            }
            if (position->getIsPlaying())
                transport.flags |= CLAP_TRANSPORT_IS_PLAYING;
            transportPointer = &transport;
        }
    instance.process ((uint32_t) buffer.getNumSamples(), events, buffer.getWritePointer (0),
                      buffer.getWritePointer (1), transportPointer);
}
