#include "MorvelOneAudioProcessor.h"

#include "../editor/MorvelOneAudioProcessorEditor.h"
#include "EngineParamsFromTable.h"
#include "ParamSpecs.h"
#include "ParameterLayout.h"
#include "midi/MidiLearnDefaultFile.h"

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
      tuning (engine.getSharedTuning()), userFolder (bankFolder)
{
    for (const auto& spec : paramSpecs())
        rawValues.push_back (parameters.getRawParameterValue (spec.id));

    engine.setLearnedControllers (&midiLearn);
    if (userFolder != juce::File())
        loadMidiLearnDefault (midiLearnDefaultFile (userFolder), midiLearn);

    presetManager.selectProgram (0);
}

MorvelOneAudioProcessor::~MorvelOneAudioProcessor() = default;

const juce::String MorvelOneAudioProcessor::getName() const
{
    return "morvel one";
}

void MorvelOneAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine.prepare (sampleRate > 0.0 ? sampleRate : 44100.0, maximumExpectedSamplesPerBlock);
}

void MorvelOneAudioProcessor::releaseResources() {}

float MorvelOneAudioProcessor::rawValue (const char* id) const noexcept
{
    if (const auto* spec = findParamSpec (id))
        return rawValues[(size_t) (spec - paramSpecs().data())]->load();
    return 0.0f;
}

void MorvelOneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    audioThread.store (std::this_thread::get_id(), std::memory_order_relaxed);
    const int numSamples = buffer.getNumSamples();

    keyboardState.processNextMidiBuffer (midiMessages, 0, numSamples, true);

    const int midiProgram = midiProgramChange.programSelectedBy (midiMessages);
    if (midiProgram != MidiProgramChange::noProgram)
        setCurrentProgram (midiProgram);

    // Values that MIDI moved and the host has not taken yet are read before the tree's, so a value the
    // host takes meanwhile is never missed.
    MidiLearn::Pending movedByMidi;
    midiLearn.takePending (movedByMidi);
    EngineParams params;
    fillEngineParams (params, [this] (const char* id) { return rawValue (id); });
    midiLearn.applyPending (movedByMidi, params);

    HostTransport transport;
    if (auto* hostPlayHead = getPlayHead())
        if (const auto position = hostPlayHead->getPosition())
        {
            if (const auto bpm = position->getBpm())
            {
                transport.hasTempo = true;
                transport.bpm = *bpm;
            }
            if (const auto ppq = position->getPpqPosition())
            {
                transport.hasPosition = true;
                transport.ppqPosition = *ppq;
            }
            transport.isPlaying = position->getIsPlaying();
        }

    engine.uiPitchWheel = pitchWheel.load();
    engine.uiModWheel = modWheel.load();

    buffer.clear();
    engine.render (buffer, midiMessages, params, transport, acidPattern);
    midiMessages.clear();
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
    return new MorvelOneAudioProcessorEditor (*this);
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
    if (std::this_thread::get_id() == audioThread.load (std::memory_order_relaxed))
    {
        pendingProgram.store (index);
        triggerAsyncUpdate();
        return;
    }
    presetManager.selectProgram (index);
}

void MorvelOneAudioProcessor::handleAsyncUpdate()
{
    const int index = pendingProgram.exchange (noPendingProgram);
    if (index != noPendingProgram)
        presetManager.selectProgram (index);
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

// The framework's client code obtains the processor here.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MorvelOneAudioProcessor();
}
