#include "MorvelOneAudioProcessor.h"

#include "../editor/MorvelOneAudioProcessorEditor.h"
#include "EngineParamsFromTable.h"
#include "ParamSpecs.h"
#include "ParameterLayout.h"

MorvelOneAudioProcessor::MorvelOneAudioProcessor()
    : MorvelOneAudioProcessor (PresetManager::defaultBankFolder())
{
}

MorvelOneAudioProcessor::MorvelOneAudioProcessor (const juce::File& bankFolder)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout()), acidPattern(),
      presetManager (parameters, &acidPattern, bankFolder)
{
    for (const auto& spec : paramSpecs())
        rawValues.push_back (parameters.getRawParameterValue (spec.id));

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

    EngineParams params;
    fillEngineParams (params, [this] (const char* id) { return rawValue (id); });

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
    hostSuppliesClock.store (transport.hasTempo || (transport.isPlaying && transport.hasPosition));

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

// The framework's client code obtains the processor here.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MorvelOneAudioProcessor();
}
