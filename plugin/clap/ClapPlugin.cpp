/*
 * Wraps the framework's processor as a CLAP plug-in: the constructor fills the C function table,
 * and its lambdas find the object through plugin_data and forward to the methods. init creates
 * runtime, processor and parameters in that order, activate sizes the buffers, and process turns
 * host events into MIDI, note expressions and parameter changes while it renders the block in
 * pieces. Extension tables at the end serve ports, parameters, state and the editor with the same
 * forwarding. The active flag guards the audio calls, and objects that do not exist yet are
 * answered with false, zero or null.
 */
#include "ClapPlugin.h"

#include "../../processor/MorvelOneAudioProcessor.h"
#include "../../processor/StateBlob.h"
#include "ClapStreams.h"
#include "FrameworkRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace morvel::clap
{
namespace
{
// In milliseconds, about 62 calls a second for the framework's messages.
constexpr uint32_t frameworkTimerPeriodMs = 16;

ClapPlugin* self (const clap_plugin_t* plugin)
{
    return ClapPlugin::from (plugin);
}

void copyName (const char* name, char* destination)
{
    // strncpy writes no terminator when the name fills the space, hence the explicit zero in the
    // last byte.
    std::strncpy (destination, name, CLAP_NAME_SIZE - 1);
    destination[CLAP_NAME_SIZE - 1] = 0;
}
} // namespace

ClapPlugin* ClapPlugin::from (const clap_plugin_t* plugin) noexcept
{
    // Null in, null out; the callbacks test the result before they use it.
    return plugin != nullptr ? static_cast<ClapPlugin*> (plugin->plugin_data) : nullptr;
}

// The lambdas capture nothing, as a plain function pointer requires, and get their object from the
// argument.
ClapPlugin::ClapPlugin (const clap_host_t* h, const clap_plugin_descriptor_t* descriptor) : host (h)
{
    plugin.desc = descriptor;
    plugin.plugin_data = this;
    plugin.init = [] (const clap_plugin_t* p) { return self (p) != nullptr && self (p)->init(); };
    // Ends the object that also holds the clap_plugin_t, so the host's pointer is dead after this
    // call. The object therefore has to come from new.
    plugin.destroy = [] (const clap_plugin_t* p) { delete self (p); };
    plugin.activate = [] (const clap_plugin_t* p, double rate, uint32_t minFrames, uint32_t maxFramesCount)
    { return self (p) != nullptr && self (p)->activate (rate, minFrames, maxFramesCount); };
    plugin.deactivate = [] (const clap_plugin_t* p)
    {
        if (auto* s = self (p))
            s->deactivate();
    };
    plugin.start_processing = [] (const clap_plugin_t* p)
    { return self (p) != nullptr && self (p)->startProcessing(); };
    plugin.stop_processing = [] (const clap_plugin_t* p)
    {
        if (auto* s = self (p))
            s->stopProcessing();
    };
    plugin.reset = [] (const clap_plugin_t* p)
    {
        if (auto* s = self (p))
            s->reset();
    };
    plugin.process = [] (const clap_plugin_t* p, const clap_process_t* process) -> clap_process_status
    {
        auto* s = self (p);
        // Without an object or a process struct there is nothing to render into, so the host gets
        // an error instead of a dereferenced null.
        return s != nullptr && process != nullptr ? s->process (*process) : CLAP_PROCESS_ERROR;
    };
    plugin.get_extension = [] (const clap_plugin_t* p, const char* id) -> const void*
    {
        auto* s = self (p);
        return s != nullptr && id != nullptr ? s->extension (id) : nullptr;
    };
    plugin.on_main_thread = [] (const clap_plugin_t* p)
    {
        if (auto* s = self (p))
            s->onMainThread();
    };
}

ClapPlugin::~ClapPlugin()
{
    // Teardown runs from the outside in. The timer goes first, so that no tick reaches a
    // half-destroyed object; the editor and the parameters refer to the processor and have to go
    // before it; the runtime goes last, because the processor is built on the framework it keeps
    // up.
    if (hostTimers != nullptr && frameworkTimer != CLAP_INVALID_ID)
        hostTimers->unregister_timer (host, frameworkTimer);
    editor.reset();
    parameters.reset();
    if (processor != nullptr)
    {
        // Covers a host that destroys the instance without deactivating it.
        if (active)
            processor->releaseResources();
        processor->setPlayHead (nullptr);
    }
    processor.reset();
    runtime.reset();
}

bool ClapPlugin::onMainThreadOrUnknown() const
{
    // The thread check is optional for hosts. Where it is absent the answer is true, as refusing
    // would shut out hosts that merely cannot tell.
    return hostThreadCheck == nullptr || hostThreadCheck->is_main_thread == nullptr ||
           hostThreadCheck->is_main_thread (host);
}

bool ClapPlugin::init()
{
    // A repeated call succeeds and changes nothing.
    if (processor != nullptr)
        return true;
    // Asked here and not in the constructor, because a CLAP host need not answer get_extension
    // before init. A missing extension leaves null, which is tested at the point of use.
    hostParams = hostExtension<clap_host_params_t> (extParams);
    hostThreadCheck = hostExtension<clap_host_thread_check_t> (extThreadCheck);
    hostTimers = hostExtension<clap_host_timer_support_t> (extTimerSupport);
    hostState = hostExtension<clap_host_state_t> (extState);
    // Creating the framework's objects on another thread would tie its message handling to the
    // wrong one, so init gives up before making any.
    if (!onMainThreadOrUnknown())
        return false;
    // A table with one of its functions missing counts as no table, and later code can test
    // hostTimers alone.
    if (hostTimers != nullptr &&
        (hostTimers->register_timer == nullptr || hostTimers->unregister_timer == nullptr))
        hostTimers = nullptr;

    // Must exist before the processor, whose construction may already use the framework.
    runtime = std::make_unique<FrameworkRuntime> (hostTimers != nullptr);
    // The invalid id keeps the destructor from unregistering a timer that was never granted.
    if (hostTimers != nullptr && !hostTimers->register_timer (host, frameworkTimerPeriodMs, &frameworkTimer))
        frameworkTimer = CLAP_INVALID_ID;

    // Set before the processor is created, so that its constructor already sees the value.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
    processor.reset (createPluginFilter());
    if (processor == nullptr)
        return false;
    // A second, non-owning view of the same object, giving access to the engine. It is null for
    // another processor class, and the places that use it check for that.
    morvel = dynamic_cast<MorvelOneAudioProcessor*> (processor.get());
    processor->setPlayHead (&playHead);
    processor->enableAllBuses();
    parameters = std::make_unique<ClapParameters> (*processor);
    parameters->onChangeWhileIdle = [this]
    {
        // The exchange lets the first of several changes through: ten changes before the next
        // flush cause one request. The flush callback lowers the flag again.
        if (hostParams != nullptr && hostParams->request_flush != nullptr && !flushRequested.exchange (true))
            hostParams->request_flush (host);
    };
    return true;
}

bool ClapPlugin::activate (double rate, uint32_t, uint32_t maxFramesCount)
{
    // Refuses a second activation, a rate that is not finite or lies outside 1000 to 1000000 Hz,
    // and block sizes of 0 or above 1048576. The upper limit also keeps the casts to int below
    // exact.
    if (processor == nullptr || active || !std::isfinite (rate) || rate < 1000.0 || rate > 1.0e6 ||
        maxFramesCount == 0 || maxFramesCount > (1u << 20))
        return false;
    sampleRate = rate;
    maxFrames = maxFramesCount;
    processor->setRateAndBufferSizeDetails (rate, (int) maxFrames);
    processor->prepareToPlay (rate, (int) maxFrames);
    // Takes the audio when the host offers fewer than two usable output channels. It is allocated
    // here for the largest block, so that process need not do it.
    scratch.setSize (2, (int) maxFrames);
    // Reserved ahead, so that ordinary amounts of events do not allocate on the audio thread.
    midi.ensureSize (64 * 1024);
    silentSamples = 0;
    active = true;
    return true;
}

void ClapPlugin::deactivate()
{
    // Keeps releaseResources paired with the prepareToPlay of activate when the host calls twice.
    if (!active)
        return;
    active = false;
    processor->releaseResources();
}

bool ClapPlugin::startProcessing()
{
    if (!active)
        return false;
    // From here on ClapParameters stops asking for a flush, since changes leave at the end of
    // process.
    parameters->processing.store (true);
    return true;
}

void ClapPlugin::stopProcessing()
{
    if (parameters != nullptr)
        parameters->processing.store (false);
}

void ClapPlugin::reset()
{
    // Prepares the processor again with the rate and size stored by activate; before activation
    // there is nothing to prepare.
    if (processor != nullptr && active)
        processor->prepareToPlay (sampleRate, (int) maxFrames);
    silentSamples = 0;
}

void ClapPlugin::addMidiEvent (const clap_event_header_t& event, uint32_t position)
{
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID)
        return;
    // Relative to the start of the current piece, not of the block, because the MIDI buffer is
    // handed over once per piece.
    const int at = (int) position;
    switch (event.type)
    {
    case CLAP_EVENT_NOTE_ON:
    case CLAP_EVENT_NOTE_OFF:
    case CLAP_EVENT_NOTE_CHOKE:
    {
        // The header's type alone does not prove that the rest is there, so the size is tested
        // before the cast.
        if (event.size < sizeof (clap_event_note_t))
            return;
        const auto& note = reinterpret_cast<const clap_event_note_t&> (event);
        // CLAP channels 0 to 15 become 1 to 16; a wildcard or an out-of-range channel is played on
        // channel 1.
        const int channel = note.channel >= 0 && note.channel < 16 ? note.channel + 1 : 1;
        if (note.key < 0 || note.key > 127)
        {
            // A wildcard choke or note-off ends every note.
            if (event.type != CLAP_EVENT_NOTE_ON)
                addMidi (juce::MidiMessage::allNotesOff (channel), at);
            // A note-on without a definite key has nothing to play and is dropped.
            return;
        }
        // NaN would pass through the clamp unpredictably, so a velocity that is not finite counts
        // as 0.
        const float velocity =
            std::isfinite (note.velocity) ? (float) juce::jlimit (0.0, 1.0, note.velocity) : 0.0f;
        if (event.type == CLAP_EVENT_NOTE_ON)
        {
            addMidi (juce::MidiMessage::noteOn (channel, note.key, velocity), at);
            if (note.note_id >= 0)
            {
                // Expressions by note id find the note's channel and key here.
                heldNoteIds[nextNoteIdSlot] = {note.note_id, (int16_t) (channel - 1), note.key};
                // Works as a ring: once the table is full, a new id replaces the oldest slot.
                // Note-offs leave entries in place, so an expression can still reach a note during
                // its release.
                nextNoteIdSlot = (nextNoteIdSlot + 1) % heldNoteIds.size();
            }
        }
        else
            addMidi (juce::MidiMessage::noteOff (channel, note.key, velocity), at);
        return;
    }
    case CLAP_EVENT_NOTE_EXPRESSION:
        // Expressions skip the MIDI buffer and go to the engine with their position.
        if (event.size >= sizeof (clap_event_note_expression_t))
            addNoteExpression (reinterpret_cast<const clap_event_note_expression_t&> (event), at);
        return;
    case CLAP_EVENT_MIDI:
    {
        if (event.size < sizeof (clap_event_midi_t))
            return;
        const auto& message = reinterpret_cast<const clap_event_midi_t&> (event);
        const auto status = message.data[0];
        // Lets the channel messages 0x80 to 0xef through. addMidi relies on this, because a system
        // message has no channel and would give it a negative shift.
        if (status < 0x80 || status >= 0xf0)
            return; // running status has no meaning in single events; system messages are not ours
        // A status of 0x90 gives three bytes and 0xc0 two, so the unused third byte of a program
        // change stays out of the message.
        const int length = juce::MidiMessage::getMessageLengthFromFirstByte (status);
        addMidi (juce::MidiMessage (message.data, length), at);
        return;
    }
    default:
        return;
    }
}

void ClapPlugin::addNoteExpression (const clap_event_note_expression_t& expression, int position)
{
    // Without the engine there is no receiver, and a value that is not finite would spread into
    // the sound.
    if (morvel == nullptr || !std::isfinite (expression.value))
        return;
    NoteExpressionId id;
    switch (expression.expression_id)
    {
    case CLAP_NOTE_EXPRESSION_VOLUME:
        id = NoteExpressionId::volume;
        break;
    case CLAP_NOTE_EXPRESSION_PAN:
        id = NoteExpressionId::pan;
        break;
    case CLAP_NOTE_EXPRESSION_TUNING:
        id = NoteExpressionId::tuning;
        break;
    case CLAP_NOTE_EXPRESSION_BRIGHTNESS:
        id = NoteExpressionId::brightness;
        break;
    case CLAP_NOTE_EXPRESSION_PRESSURE:
        id = NoteExpressionId::pressure;
        break;
    default:
        return; // vibrato and expression have no path of their own here
    }
    int channel = expression.channel, key = expression.key;
    // A note id takes precedence over the event's own channel and key, which may be wildcards.
    if (expression.note_id >= 0)
    {
        const auto held = std::find_if (heldNoteIds.begin(), heldNoteIds.end(),
                                        [&] (const HeldNoteId& h) { return h.noteId == expression.note_id; });
        if (held == heldNoteIds.end())
            return; // a note we never started
        // Stored counted from 0, as the events count, so both ways into the engine call use the
        // same numbering.
        channel = held->channel;
        key = held->key;
    }
    else if ((channel < -1 || channel > 15) || (key < -1 || key > 127))
    {
        return;
    }
    // A -1 is passed on as it is: channel 2 with key -1 addresses the keys of that channel as a
    // group.
    morvel->engine.addNoteExpression (position, channel, key, id, (float) expression.value);
}

void ClapPlugin::addMidi (const juce::MidiMessage& message, int position)
{
    // MIDI for the processor is added here and nowhere else in process, so the record of held keys
    // stays in step with what the processor is sent.
    midi.addEvent (message, position);
    // Each key has one bit per channel: channel 1 is bit 0, channel 3 gives 1 << 2 = 4. A key held
    // on two channels stays held until both have let go.
    const auto bit = (uint16_t) (1u << (message.getChannel() - 1));
    // The framework counts a note-on with velocity 0 as a note-off, so such a message clears the
    // bit.
    if (message.isNoteOn())
        heldChannelsOfKey[(size_t) message.getNoteNumber()] |= bit;
    else if (message.isNoteOff())
        heldChannelsOfKey[(size_t) message.getNoteNumber()] &= (uint16_t) ~bit;
    else if (message.isAllNotesOff() || message.isAllSoundOff())
        for (auto& held : heldChannelsOfKey)
            held &= (uint16_t) ~bit;
}

bool ClapPlugin::keysHeld() const noexcept
{
    // One set bit on one key is enough, and the sleep test in process then keeps the instance
    // awake.
    for (const auto held : heldChannelsOfKey)
        if (held != 0)
            return true;
    return false;
}

void ClapPlugin::renderPiece (float* const* outputs, int numChannels, uint32_t start, uint32_t end)
{
    // Covers the frames from start up to but not including end; an empty range renders nothing.
    while (start < end)
    {
        // The processor was prepared for at most maxFrames, so longer ranges are split: with 512,
        // a range of 1200 frames is rendered as 512, 512 and 176.
        const auto length = std::min (end - start, maxFrames);
        // Moves the transport along with the piece. Without it, later pieces would read the song
        // position of the block's start.
        playHead.setOffset (start);
        const bool direct =
            outputs != nullptr && numChannels >= 2 && outputs[0] != nullptr && outputs[1] != nullptr;
        if (direct)
        {
            // Renders straight into the host's buffers through a view that owns no samples.
            float* channels[2] = {outputs[0] + start, outputs[1] + start};
            juce::AudioBuffer<float> view (channels, 2, (int) length);
            processor->processBlock (view, midi);
            // The processor fills two channels; further ones are silenced, as they could hold old
            // data.
            for (int c = 2; c < numChannels; ++c)
                if (outputs[c] != nullptr)
                    juce::FloatVectorOperations::clear (outputs[c] + start, (int) length);
        }
        else
        {
            // The processor needs two channels in any case. With a mono output the left one is
            // copied, and with none the result is dropped, but voices and envelopes still move on.
            juce::AudioBuffer<float> view (scratch.getArrayOfWritePointers(), 2, (int) length);
            processor->processBlock (view, midi);
            if (outputs != nullptr && numChannels >= 1 && outputs[0] != nullptr)
                juce::FloatVectorOperations::copy (outputs[0] + start, view.getReadPointer (0), (int) length);
        }
        // Otherwise the next round would play the same events again.
        midi.clear();
        start += length;
    }
}

clap_process_status ClapPlugin::process (const clap_process_t& p)
{
    // Blocks outside activate and deactivate have no prepared processor behind them.
    if (!active || processor == nullptr)
        return CLAP_PROCESS_ERROR;
    const uint32_t frames = p.frames_count;
    float* const* outputs = nullptr;
    int numChannels = 0;
    if (p.audio_outputs_count > 0 && p.audio_outputs != nullptr && p.audio_outputs[0].data32 != nullptr)
    {
        outputs = p.audio_outputs[0].data32;
        numChannels = (int) p.audio_outputs[0].channel_count;
        // Marks no channel as constant, as the samples are about to be written.
        p.audio_outputs[0].constant_mask = 0;
    }
    // Given once per block; renderPiece then only shifts the offset.
    playHead.setBlockTransport (p.transport, sampleRate);

    const auto* in = p.in_events;
    // A missing list or a list without its callbacks counts as zero events, and the block is
    // rendered all the same.
    const uint32_t numEvents = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size (in) : 0;
    uint32_t pieceStart = 0;
    midi.clear();
    for (uint32_t i = 0; i < numEvents; ++i)
    {
        const auto* event = in->get (in, i);
        if (event == nullptr || event->size < sizeof (clap_event_header_t))
            continue;
        // An event out of order or past the block takes effect as early as it still can.
        const uint32_t time = std::max (pieceStart, std::min (event->time, frames > 0 ? frames - 1 : 0));
        if (event->space_id == CLAP_CORE_EVENT_SPACE_ID && event->type == CLAP_EVENT_PARAM_VALUE)
        {
            // The processor reads its parameters once per block: the block is cut where a value changes.
            if (time > pieceStart)
            {
                // Renders up to the change with the old value. In a block of 256 with a change at
                // frame 100, frames 0 to 99 come first and the next piece starts at 100; a note at
                // frame 130 is then stored at position 30. Further changes at frame 100 cause no
                // new cut.
                renderPiece (outputs, numChannels, pieceStart, time);
                pieceStart = time;
            }
            parameters->applyHostEvent (*event);
        }
        else
            addMidiEvent (*event, time - pieceStart);
    }
    // The rest after the last cut, or the whole block if no value changed.
    renderPiece (outputs, numChannels, pieceStart, frames);
    // After rendering, so that changes made while the block was processed go out with it.
    parameters->pushChangesToHost (p.out_events);

    // An instance with its editor open is kept awake, since the panel can start notes without any
    // host event. A held key also prevents sleep, even when no voice sounds at the moment.
    const bool atRest = numEvents == 0 && morvel != nullptr && editor == nullptr &&
                        morvel->engine.lastBlockSkippedOutputSection() &&
                        morvel->engine.activeVoiceCount() == 0 && !keysHeld();
    // Counts frames over consecutive blocks at rest, and one block with activity starts it again
    // from zero.
    silentSamples = atRest ? silentSamples + frames : 0;
    // The count is compared in frames, so the same time takes twice as many at 96000 Hz as at
    // 48000 Hz.
    return silentSamples >= (int64_t) (sampleRate * silentSecondsBeforeSleep) ? CLAP_PROCESS_SLEEP
                                                                              : CLAP_PROCESS_CONTINUE;
}

void ClapPlugin::onMainThread() {}

void ClapPlugin::onTimer (clap_id timer)
{
    // Ticks of other timers are ignored; the framework's own tick lets its pending messages run.
    if (timer == frameworkTimer && runtime != nullptr)
        runtime->dispatch();
}

bool ClapPlugin::saveState (const clap_ostream_t* stream)
{
    if (processor == nullptr || stream == nullptr || stream->write == nullptr)
        return false;
    // The state is collected completely before the first byte is written, and a failed write is
    // reported to the host as false.
    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    return writeWhole (*stream, blob);
}

bool ClapPlugin::loadState (const clap_istream_t* stream)
{
    if (processor == nullptr || stream == nullptr || stream->read == nullptr)
        return false;
    juce::MemoryBlock blob;
    // A stream that fails, ends early or holds no state is refused whole, the instance unchanged.
    if (!readWhole (*stream, blob, maxStateBytes) ||
        blob.getSize() > (size_t) std::numeric_limits<int>::max() ||
        readStateXml (blob.getData(), (int) blob.getSize()) == nullptr)
        return false;
    // Reached only after the blob was read whole, found to fit an int and parsed as state. The
    // size test stands before the parse because both calls take the size as int.
    processor->setStateInformation (blob.getData(), (int) blob.getSize());
    return true;
}

const void* ClapPlugin::extension (const char* id) const
{
    struct Entry
    {
        const char* id;
        const void* table;
    };
    // Maps an id to its table; a new extension needs a row here, or the host cannot find it. The
    // local struct is not the Entry of ClapParameters.
    const Entry entries[] = {{extAudioPorts, &audioPorts},
                             {extNotePorts, &notePorts},
                             {extParams, &params},
                             {extState, &state},
                             {extLatency, &latency},
                             {extRender, &render},
                             {extVoiceInfo, &voiceInfo},
                             {extGui, &gui},
                             {extTimerSupport, &timerSupport}};
    for (const auto& entry : entries)
        if (std::strcmp (entry.id, id) == 0)
            return entry.table;
    // Null is the regular answer for an extension that is not offered.
    return nullptr;
}

// The extension tables -------------------------------------------------------------------------------

const clap_plugin_audio_ports_t ClapPlugin::audioPorts{
    [] (const clap_plugin_t*, bool isInput) -> uint32_t { return isInput ? 0 : 1; },
    [] (const clap_plugin_t*, uint32_t index, bool isInput, clap_audio_port_info_t* info)
    {
        // One output and no inputs: index 0 is the one valid index, and it has to agree with the
        // count above.
        if (isInput || index != 0 || info == nullptr)
            return false;
        std::memset (info, 0, sizeof (*info));
        info->id = 0;
        copyName ("Output", info->name);
        info->flags = CLAP_AUDIO_PORT_IS_MAIN;
        info->channel_count = 2;
        info->port_type = portStereo;
        // There is no input whose buffer the output could share.
        info->in_place_pair = CLAP_INVALID_ID;
        return true;
    }};

const clap_plugin_note_ports_t ClapPlugin::notePorts{
    [] (const clap_plugin_t*, bool isInput) -> uint32_t { return isInput ? 1 : 0; },
    [] (const clap_plugin_t*, uint32_t index, bool isInput, clap_note_port_info_t* info)
    {
        if (!isInput || index != 0 || info == nullptr)
            return false;
        std::memset (info, 0, sizeof (*info));
        info->id = 0;
        // Matches what addMidiEvent handles: CLAP notes and expressions as well as channel
        // messages. MIDI 2 is left out, because its events would be dropped there.
        info->supported_dialects =
            CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI | CLAP_NOTE_DIALECT_MIDI_MPE;
        info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
        copyName ("Notes", info->name);
        return true;
    }};

const clap_plugin_params_t ClapPlugin::params{
    [] (const clap_plugin_t* p) -> uint32_t
    {
        auto* s = self (p);
        // Zero before init, when the parameters do not exist yet.
        return s != nullptr && s->parameters != nullptr ? s->parameters->count() : 0;
    },
    [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info)
    {
        auto* s = self (p);
        return s != nullptr && s->parameters != nullptr && info != nullptr &&
               s->parameters->getInfo (index, *info);
    },
    [] (const clap_plugin_t* p, clap_id id, double* value)
    {
        auto* s = self (p);
        return s != nullptr && s->parameters != nullptr && value != nullptr &&
               s->parameters->getValue (id, *value);
    },
    [] (const clap_plugin_t* p, clap_id id, double value, char* text, uint32_t capacity)
    {
        auto* s = self (p);
        return s != nullptr && s->parameters != nullptr &&
               s->parameters->valueToText (id, value, text, capacity);
    },
    [] (const clap_plugin_t* p, clap_id id, const char* text, double* value)
    {
        auto* s = self (p);
        return s != nullptr && s->parameters != nullptr && value != nullptr &&
               s->parameters->textToValue (id, text, *value);
    },
    [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
    {
        auto* s = self (p);
        if (s == nullptr || s->parameters == nullptr)
            return;
        // Lowered before the exchange, so that a change arriving meanwhile can ask for another
        // flush.
        s->flushRequested.store (false);
        if (in != nullptr && in->size != nullptr && in->get != nullptr)
            for (uint32_t i = 0, n = in->size (in); i < n; ++i)
                if (const auto* event = in->get (in, i); event != nullptr && event->size >= sizeof (*event))
                    s->parameters->applyHostEvent (*event);
        // Runs after the host's own values were applied, so a value sent for the same parameter is
        // the current one.
        s->parameters->pushChangesToHost (out);
    }};

const clap_plugin_state_t ClapPlugin::state{[] (const clap_plugin_t* p, const clap_ostream_t* stream)
                                            {
                                                auto* s = self (p);
                                                return s != nullptr && s->saveState (stream);
                                            },
                                            [] (const clap_plugin_t* p, const clap_istream_t* stream)
                                            {
                                                auto* s = self (p);
                                                return s != nullptr && s->loadState (stream);
                                            }};

// Zero samples, so the host has nothing to compensate for.
const clap_plugin_latency_t ClapPlugin::latency{[] (const clap_plugin_t*) -> uint32_t { return 0; }};

const clap_plugin_render_t ClapPlugin::render{
    [] (const clap_plugin_t*) { return false; },
    [] (const clap_plugin_t* p, int32_t mode)
    {
        auto* s = self (p);
        if (s == nullptr || s->processor == nullptr ||
            (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE))
            return false;
        // Reached for the two known modes alone; an unknown one is refused and leaves the
        // processor as it was.
        s->processor->setNonRealtime (mode == CLAP_RENDER_OFFLINE);
        return true;
    }};

const clap_plugin_voice_info_t ClapPlugin::voiceInfo{[] (const clap_plugin_t*, clap_voice_info_t* info)
                                                     {
                                                         if (info == nullptr)
                                                             return false;
                                                         // Count and capacity are equal because the number of
                                                         // voices is fixed.
                                                         info->voice_count = SynthEngine::numVoices;
                                                         info->voice_capacity = SynthEngine::numVoices;
                                                         // Tells the host that notes on the same key may
                                                         // sound together, told apart by their note ids.
                                                         info->flags =
                                                             CLAP_VOICE_INFO_SUPPORTS_OVERLAPPING_NOTES;
                                                         return true;
                                                     }};

const clap_plugin_timer_support_t ClapPlugin::timerSupport{[] (const clap_plugin_t* p, clap_id timer)
                                                           {
                                                               if (auto* s = self (p))
                                                                   s->onTimer (timer);
                                                           }};

// The lambdas are matched to the struct's members by position. Several have the same signature,
// such as can_resize, show and hide, so a swapped pair would still compile.
const clap_plugin_gui_t ClapPlugin::gui{
    [] (const clap_plugin_t*, const char* api, bool isFloating)
    { return api != nullptr && std::strcmp (api, windowApiX11) == 0 && !isFloating; },
    [] (const clap_plugin_t*, const char** api, bool* isFloating)
    {
        if (api == nullptr || isFloating == nullptr)
            return false;
        *api = windowApiX11;
        *isFloating = false;
        return true;
    },
    [] (const clap_plugin_t* p, const char* api, bool isFloating)
    {
        auto* s = self (p);
        // Refuses floating windows, window systems other than X11 and a second editor while one
        // exists.
        if (s == nullptr || s->processor == nullptr || api == nullptr ||
            std::strcmp (api, windowApiX11) != 0 || isFloating || s->editor != nullptr)
            return false;
        s->editor = std::make_unique<ClapEditorHost> (*s->processor, s->host);
        if (!s->editor->exists())
        {
            // Removed at once, so that for the other callbacks a non-null editor means one whose
            // creation succeeded.
            s->editor.reset();
            return false;
        }
        // The on-screen keyboard plays through process: an instance asleep is woken.
        if (s->host->request_process != nullptr)
            s->host->request_process (s->host);
        return true;
    },
    [] (const clap_plugin_t* p)
    {
        // The processor stays and goes on playing; resetting an editor that is already gone does
        // nothing.
        if (auto* s = self (p))
            s->editor.reset();
    },
    [] (const clap_plugin_t* p, double scale)
    {
        auto* s = self (p);
        return s != nullptr && s->editor != nullptr && s->editor->setScale (scale);
    },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    {
        auto* s = self (p);
        // The pointers are tested before they are dereferenced into references for the editor.
        return s != nullptr && s->editor != nullptr && width != nullptr && height != nullptr &&
               s->editor->getSize (*width, *height);
    },
    [] (const clap_plugin_t* p)
    {
        auto* s = self (p);
        return s != nullptr && s->editor != nullptr && s->editor->canResize();
    },
    [] (const clap_plugin_t* p, clap_gui_resize_hints_t* hints)
    {
        auto* s = self (p);
        return s != nullptr && s->editor != nullptr && hints != nullptr && s->editor->getResizeHints (*hints);
    },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    {
        auto* s = self (p);
        // Both values are input and output: the host's proposal goes in and the editor's answer
        // replaces it.
        return s != nullptr && s->editor != nullptr && width != nullptr && height != nullptr &&
               s->editor->adjustSize (*width, *height);
    },
    [] (const clap_plugin_t* p, uint32_t width, uint32_t height)
    {
        auto* s = self (p);
        return s != nullptr && s->editor != nullptr && s->editor->setSize (width, height);
    },
    [] (const clap_plugin_t* p, const clap_window_t* window)
    {
        auto* s = self (p);
        // The window is passed on as a pointer and not tested here. The set_transient entry after
        // this one returns false, as it concerns floating windows, which create refuses.
        return s != nullptr && s->editor != nullptr && s->editor->setParent (window);
    },
    [] (const clap_plugin_t*, const clap_window_t*) { return false; },
    [] (const clap_plugin_t*, const char*) {},
    [] (const clap_plugin_t* p)
    {
        auto* s = self (p);
        return s != nullptr && s->editor != nullptr && s->editor->show();
    },
    [] (const clap_plugin_t* p)
    {
        auto* s = self (p);
        return s != nullptr && s->editor != nullptr && s->editor->hide();
    }};
} // namespace morvel::clap
