#include "MorvelOneAudioProcessor.h"

#include "../params/EngineParamsFromTable.h"
#include "../params/ParamSpecs.h"
#include "HostParameterSync.h"
#include "ParameterLayout.h"
#include "midi/MidiLearnDefaultFile.h"

namespace morvel
{
namespace
{
std::vector<juce::RangedAudioParameter*> parametersInTableOrder (juce::AudioProcessorValueTreeState& tree)
{
    std::vector<juce::RangedAudioParameter*> list;
    for (const auto& spec : paramSpecs())
        if (auto* parameter = tree.getParameter (spec.id))
            list.push_back (parameter);
    return list;
}
} // namespace

MorvelOneAudioProcessor::MorvelOneAudioProcessor()
    : MorvelOneAudioProcessor (PresetManager::defaultBankFolder())
{
}

MorvelOneAudioProcessor::MorvelOneAudioProcessor (const juce::File& bankFolder)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout()), acidPattern(),
      presetManager (parameters, &acidPattern, bankFolder), midiLearn (parametersInTableOrder (parameters)),
      tuning (engine.getSharedTuning()), patternMemory (acidPattern), userFolder (bankFolder)
{
    for (const auto& spec : paramSpecs())
        rawValues.push_back (parameters.getRawParameterValue (spec.id));
    // The snapshot's sources in field order, resolved once here instead of in every block.
    for (const int row : rowsOfEngineFields (paramSpecs()))
        engineFieldSources.push_back (row >= 0 && rawValues[(size_t) row] != nullptr ? rawValues[(size_t) row]
                                                                                     : &missingField);
    keyboardState.addListener (&keyboardEvents);

    const auto& all = getParameters();
    tableRowOfParameter.assign ((size_t) all.size(), -1);
    for (auto* parameter : all)
        if (const auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (const auto* spec = findParamSpec (withId->paramID.toRawUTF8()))
            {
                tableRowOfParameter[(size_t) parameter->getParameterIndex()] =
                    (int) (spec - paramSpecs().data());
                parameter->addListener (this);
            }

    for (int program = 0; program < PresetManager::numPrograms; ++program)
        programTable.store (program, programValuesOf (presetManager.getPreset (program), parameters));
    presetManager.setObserver (this);

    engine.setLearnedControllers (&midiLearn);
    engine.setPatternMemory (&patternMemory);
    if (userFolder != juce::File())
        loadMidiLearnDefault (midiLearnDefaultFile (userFolder), midiLearn);
    presetManager.selectProgram (0);

    controlThread.store (std::this_thread::get_id());
    // Program changes asked for on the audio thread wait for this timer on the message thread (a plug-in
    // has one of its own where the host's is not attached to the framework).
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (ownTimerIntervalMs);
}

MorvelOneAudioProcessor::~MorvelOneAudioProcessor()
{
    keyboardState.removeListener (&keyboardEvents);
    stopTimer();
    presetManager.setObserver (nullptr);
    for (auto* parameter : getParameters())
        parameter->removeListener (this);
}

const juce::String MorvelOneAudioProcessor::getName() const
{
    return "morvel one";
}

void MorvelOneAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine.prepare (sampleRate > 0.0 ? sampleRate : 44100.0, maximumExpectedSamplesPerBlock);
    transportReader.reset();
    partMidi.ensureSize (partMidiBytes);
    patternKeys.prepare (maximumExpectedSamplesPerBlock * 16);

    // The LV2 wrapper starts listening after construction, so the host never heard of the program
    // applied then, and its description holds the table defaults instead.
    if (wrapperType == wrapperType_LV2)
        announceEveryParameter (*this);
}

void MorvelOneAudioProcessor::releaseResources() {}

void MorvelOneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    const auto self = std::this_thread::get_id();
    processingThread.store (self);
    audioThread.store (self);
    const int numSamples = buffer.getNumSamples();

    // The keyboard state takes a lock: only when the host sent MIDI (the keys it shows) or an on-screen
    // key was played since the last block.
    if (!midiMessages.isEmpty() || keyboardEvents.pending.exchange (false))
        keyboardState.processNextMidiBuffer (midiMessages, 0, numSamples, true);

    // Once after a restore that followed a program applied off the message thread (not in steady state),
    // every value is told again from here: the wrapper passes it to its host with this block's outputs,
    // over the program's values it still had queued.
    if (announceAtNextBlock.exchange (false))
        announceFromTheBlock();
    programValuesQueued.store (false);

    // Values that MIDI moved and the host has not taken yet are read before the tree's, so a value the
    // host takes meanwhile is never missed; so is whether the tree holds a program applied here yet.
    MidiLearn::Pending movedByMidi;
    midiLearn.takePending (movedByMidi);
    heldProgram.update (waitingProgram);
    EngineParams params;
    auto source = engineFieldSources.begin();
    if (heldProgram.isHolding())
    {
        size_t field = 0;
        fillEngineParamsInOrder (params, [this, &source, &field]
                                 { return heldProgram.valueFor (field++, (*source++)->load()); });
    }
    else
    {
        fillEngineParamsInOrder (params, [&source] { return (*source++)->load(); });
    }
    midiLearn.applyPending (movedByMidi, params);

    const auto* hostPlayHead = getPlayHead();
    const auto transport = transportReader.read (
        hostPlayHead != nullptr ? hostPlayHead->getPosition() : juce::nullopt, numSamples,
        getSampleRate() > 0.0 ? getSampleRate() : 44100.0, wrapperType == wrapperType_LV2);
    hostSuppliesClock.store (transport.hasTempo || (transport.isPlaying && transport.hasPosition));

    playingHostTempo.store (transport.isPlaying && transport.hasTempo ? transport.bpm : 0.0);
    engine.uiPitchWheel = pitchWheel.load();
    engine.uiModWheel = modWheel.load();
    engine.setMpeSettings (mpeOptions.get());

    buffer.clear();
    // Pattern-selection keys leave the block's MIDI first (they select and do not play).
    auto& playedMidi = patternKeys.split (midiMessages, patternMemory);
    if (midiProgramChange.isEnabled())
        renderWithProgramChanges (buffer, playedMidi, params, transport);
    else
        engine.render (buffer, playedMidi, params, transport, acidPattern);
    midiMessages.clear();
    processingThread.store (std::thread::id{});
}

void MorvelOneAudioProcessor::renderWithProgramChanges (juce::AudioBuffer<float>& buffer,
                                                        const juce::MidiBuffer& midi, EngineParams& params,
                                                        const HostTransport& transport)
{
    const int numSamples = buffer.getNumSamples();
    int partStart = 0;
    for (const auto metadata : midi)
    {
        const int program = midiProgramChange.programOf (metadata.getMessage());
        // The program a restored state names keeps the restored values, as a host's selection of it does.
        if (program == MidiProgramChange::noProgram || program == restoredProgram.load())
            continue;
        const int at = juce::jlimit (0, std::max (0, numSamples - 1), metadata.samplePosition);
        if (at > partStart)
        {
            renderPart (buffer, midi, partStart, at, params, transport);
            partStart = at;
        }
        applyProgramOnAudioThread (program, params);
    }
    if (partStart == 0)
        engine.render (buffer, midi, params, transport, acidPattern);
    else
        renderPart (buffer, midi, partStart, numSamples, params, transport);
}

void MorvelOneAudioProcessor::renderPart (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                                          int start, int end, const EngineParams& params,
                                          const HostTransport& transport)
{
    // The last part takes every message from its start on (the engine puts late ones on its last sample).
    const bool lastPart = end >= buffer.getNumSamples();
    partMidi.clear();
    for (const auto metadata : midi)
        if (metadata.samplePosition >= start && (lastPart || metadata.samplePosition < end))
            partMidi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition - start);

    juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                   end - start);
    HostTransport partTransport = transport;
    if (partTransport.hasPosition)
        partTransport.ppqPosition += (double) start * partTransport.bpm / (60.0 * engine.getSampleRate());
    engine.render (part, partMidi, params, partTransport, acidPattern);
}

void MorvelOneAudioProcessor::applyProgramOnAudioThread (int program, EngineParams& params) noexcept
{
    programTable.read (program, programScratch);
    params = programScratch.engineParams();
    if (!presetManager.keepsPattern())
        acidPattern.store (programScratch.pattern);
    // What MIDI moved before the change is the old program's; the tree and the host hear the program.
    midiLearn.dropPending();
    restoredProgram.store (noProgram);
    heldProgram.hold (programScratch, waitingProgram.request (program, ProgramRequests::Kind::tellOfProgram));
}

bool MorvelOneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto output = layout.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::stereo() || output == juce::AudioChannelSet::mono();
}

double MorvelOneAudioProcessor::getTailLengthSeconds() const
{
    return 3.0;
}
bool MorvelOneAudioProcessor::acceptsMidi() const
{
    return true;
}
bool MorvelOneAudioProcessor::producesMidi() const
{
    return false;
}
bool MorvelOneAudioProcessor::isMidiEffect() const
{
    return false;
}
bool MorvelOneAudioProcessor::hasEditor() const
{
    return true;
}

juce::AudioProcessorEditor* MorvelOneAudioProcessor::createEditor()
{
    return editorFactory != nullptr ? editorFactory (*this) : nullptr;
}

int MorvelOneAudioProcessor::getNumPrograms()
{
    return PresetManager::numPrograms;
}
int MorvelOneAudioProcessor::getCurrentProgram()
{
    return presetManager.getCurrentIndex();
}
void MorvelOneAudioProcessor::setCurrentProgram (int index)
{
    const int program = juce::jlimit (0, PresetManager::numPrograms - 1, index);
    if (program == restoredProgram.load())
        return;
    if (onAudioThread())
    {
        waitingProgram.request (program);
        return;
    }
    const auto dropped = waitingProgram.cancel();
    applyingHostRequest.store (true);
    presetManager.selectProgram (program);
    applyingHostRequest.store (false);
    waitingProgram.acknowledge (dropped);
}

bool MorvelOneAudioProcessor::onAudioThread() const noexcept
{
    const auto self = std::this_thread::get_id();
    if (processingThread.load() == self)
        return true;
    // The framework's message thread is no guide: a plug-in runs one of its own while the host calls
    // from its own threads. A thread that runs blocks and also creates, saves or restores the processor
    // is a host's main thread (offline bounces, simple hosts), where applying at once is what it expects.
    return audioThread.load() == self && controlThread.load() != self;
}

void MorvelOneAudioProcessor::applyWaitingProgram()
{
    if (const auto request = waitingProgram.take())
    {
        applyingHostRequest.store (true);
        presetManager.selectProgram (request->program, request->editedSince,
                                     request->kind == ProgramRequests::Kind::tellOfProgram
                                         ? PresetManager::PatternWrite::alreadyPlaying
                                         : PresetManager::PatternWrite::install);
        applyingHostRequest.store (false);
        waitingProgram.acknowledge (request->serial);
    }
}

void MorvelOneAudioProcessor::onEditorFrame()
{
    lastEditorFrameMs = juce::Time::getMillisecondCounterHiRes();
    if (isTimerRunning() && getTimerInterval() != framesWatchIntervalMs)
        startTimer (framesWatchIntervalMs);
    runMessageThreadWork();
}

void MorvelOneAudioProcessor::editorFramesStopped()
{
    if (isTimerRunning() && getTimerInterval() != ownTimerIntervalMs)
        startTimer (ownTimerIntervalMs);
}

void MorvelOneAudioProcessor::timerCallback()
{
    if (getTimerInterval() == framesWatchIntervalMs &&
        juce::Time::getMillisecondCounterHiRes() - lastEditorFrameMs > 2.0 * ownTimerIntervalMs)
        editorFramesStopped();
    runMessageThreadWork();
}

void MorvelOneAudioProcessor::runMessageThreadWork()
{
    if (waitingProgram.isWaiting())
        applyWaitingProgram();
    patternMemory.settle();
    // Values that learned controllers moved reach the host here, so that its automation records them.
    midiLearn.notifyHost();
}

namespace
{
/** True on a thread while it re-tells values from a block: those are no edits. */
thread_local bool retellingValues = false;
} // namespace

void MorvelOneAudioProcessor::announceFromTheBlock()
{
    retellingValues = true;
    announceEveryParameter (*this);
    retellingValues = false;
}

void MorvelOneAudioProcessor::parameterValueChanged (int parameterIndex, float)
{
    if (retellingValues || applyingThread.load() == std::this_thread::get_id())
        return;
    if (parameterIndex >= 0 && parameterIndex < (int) tableRowOfParameter.size())
        waitingProgram.noteEdit (tableRowOfParameter[(size_t) parameterIndex]);
}

void MorvelOneAudioProcessor::programWillApply (int)
{
    applyingThread.store (std::this_thread::get_id());
    patternMemory.settle(); // the program's pattern goes into the slot that plays now
    if (!juce::MessageManager::existsAndIsCurrentThread())
        programValuesQueued.store (true);
    restoredProgram.store (noProgram);
    // A selection of the editor's is newer than any request still waiting.
    if (!applyingHostRequest.load())
        supersededRequest.store (waitingProgram.cancel());
}

void MorvelOneAudioProcessor::programApplied (int)
{
    // The program's pattern plays whole, as it was stored.
    if (!presetManager.keepsPattern())
        patternMemory.resetTiming (patternMemory.playingSlot());
    applyingThread.store (std::thread::id{});
    waitingProgram.acknowledge (supersededRequest.exchange (ProgramRequests::noSerial));
    // Hosts hear of every program change, theirs too: the VST3 wrapper, told while its program
    // parameter still holds the previous program, asks its host to read every value again, which a
    // host must where the wrapper was called off the framework's message thread (its host's run loop not
    // attached): there it reports the values only as the processor's outputs of the next block.
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

void MorvelOneAudioProcessor::programStored (int program)
{
    programTable.store (program, programValuesOf (presetManager.getPreset (program), parameters));
}

const juce::String MorvelOneAudioProcessor::getProgramName (int index)
{
    return presetManager.programName (index);
}
void MorvelOneAudioProcessor::changeProgramName (int, const juce::String&) {}

bool MorvelOneAudioProcessor::saveMidiLearnAsDefault() const
{
    return userFolder != juce::File() && saveMidiLearnDefault (midiLearnDefaultFile (userFolder), midiLearn);
}
} // namespace morvel
