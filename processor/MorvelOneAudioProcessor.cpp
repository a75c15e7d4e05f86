#include "MorvelOneAudioProcessor.h"

#include "../params/EngineParamsFromTable.h"
#include "../params/ParamSpecs.h"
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
      tuning (engine.getSharedTuning()), patternMemory (acidPattern),
      programChanger (*this, parameters, presetManager, acidPattern, patternMemory, midiLearn),
      userFolder (bankFolder)
{
    for (const auto& spec : paramSpecs())
    {
        rawValues.push_back (parameters.getRawParameterValue (spec.id));
        tableParameters.push_back (parameters.getParameter (spec.id));
        jassert (rawValues.back() != nullptr && tableParameters.back() != nullptr); // the layout is the table
    }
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

    engine.setLearnedControllers (&midiLearn);
    engine.setPatternMemory (&patternMemory);
    if (userFolder != juce::File())
        loadMidiLearnDefault (midiLearnDefaultFile (userFolder), midiLearn);
    programChanger.select (0);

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
    for (auto* parameter : getParameters())
        parameter->removeListener (this);
}

juce::RangedAudioParameter& MorvelOneAudioProcessor::parameterOf (Param parameter) const noexcept
{
    return *tableParameters[(size_t) paramIndex (parameter)];
}

float MorvelOneAudioProcessor::rawValueOf (Param parameter) const noexcept
{
    return rawValues[(size_t) paramIndex (parameter)]->load();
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
    programChanger.prepare (wrapperType == wrapperType_LV2);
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

    programChanger.startBlock();

    // Values that MIDI moved and the host has not taken yet are read before the tree's, so a value the
    // host takes meanwhile is never missed; so is whether the tree holds a program applied here yet.
    MidiLearn::Pending movedByMidi;
    midiLearn.takePending (movedByMidi);
    const auto& heldProgram = programChanger.heldValuesForBlock();
    EngineParams params;
    auto source = engineFieldSources.begin();
    if (heldProgram.isHolding())
    {
        size_t field = 0;
        fillEngineParamsInOrder (params, [&heldProgram, &source, &field]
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
        if (!programChanger.takesMidiProgram (program))
            continue;
        const int at = juce::jlimit (0, std::max (0, numSamples - 1), metadata.samplePosition);
        if (at > partStart)
        {
            renderPart (buffer, midi, partStart, at, params, transport);
            partStart = at;
        }
        programChanger.playFromHere (program, params);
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
    programChanger.selectForHost (index, onAudioThread());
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
    programChanger.applyWaitingRequest();
    patternMemory.settle();
    // Values that learned controllers moved reach the host here, so that its automation records them.
    midiLearn.notifyHost();
}

void MorvelOneAudioProcessor::parameterValueChanged (int parameterIndex, float)
{
    if (parameterIndex >= 0 && parameterIndex < (int) tableRowOfParameter.size())
        programChanger.noteParameterChange (tableRowOfParameter[(size_t) parameterIndex]);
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
