/*
 * Loads plug-ins through the framework's LV2, VST2 and VST3 hosting and returns each one prepared
 * to process, or with a null instance and the reason. The three factories differ only in the
 * format they pass to one shared loader. Every other function here uses the instance directly, so
 * callers test it for null first.
 */
#include "HostedSynths.h"

namespace
{
HostedSynth load (juce::AudioPluginFormat& format, const juce::String& fileOrId, double sampleRate,
                  int blockSize)
{
    HostedSynth synth;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, fileOrId);
    // When the search finds several types, the first is used; when it finds none, the instance
    // stays null.
    if (types.isEmpty())
    {
        synth.why = "no " + format.getName() + " plug-in found at " + fileOrId;
        return synth;
    }
    synth.instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, synth.why);
    if (synth.instance == nullptr)
        return synth;
    // The buses are enabled before preparation, so the channel counts that bufferChannels() reads
    // later include them.
    synth.instance->enableAllBuses();
    synth.instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    synth.instance->prepareToPlay (sampleRate, blockSize);
    return synth;
}
} // namespace

HostedSynth HostedSynth::lv2 (const juce::String& uri, double sampleRate, int blockSize)
{
    juce::LV2PluginFormat format;
    return load (format, uri, sampleRate, blockSize);
}

HostedSynth HostedSynth::vst2 (const juce::String& file, double sampleRate, int blockSize)
{
    juce::VSTPluginFormat format;
    return load (format, file, sampleRate, blockSize);
}

HostedSynth HostedSynth::vst3 (const juce::String& bundle, double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    return load (format, bundle, sampleRate, blockSize);
}

bool HostedSynth::setParameter (const juce::String& name, float normalisedValue)
{
    // The first match wins, and names are compared as cut to 64 characters.
    for (auto* parameter : instance->getParameters())
        if (parameter->getName (64) == name)
        {
            parameter->setValueNotifyingHost (normalisedValue);
            return true;
        }
    return false;
}

int HostedSynth::bufferChannels() const
{
    return std::max (2,
                     std::max (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()));
}

bool applyHeavyPatch (HostedSynth& ours)
{
    bool all = true;
    // The call stands left of the &&, so one missing name does not stop the remaining settings
    // from being made.
    for (const auto& [name, value] : {std::pair<const char*, float>{"Unison", 1.0f},
                                      {"OSC3 Level", 0.6f},
                                      {"Sub Level", 0.5f},
                                      {"Noise Level", 0.2f},
                                      {"OD On", 1.0f},
                                      {"Fuzz On", 1.0f},
                                      {"Delay On", 1.0f},
                                      {"Reverb On", 1.0f}})
        all = ours.setParameter (name, value) && all;
    return all;
}

void selectProgram (HostedSynth& ours, int program, int blockSize)
{
    ours.instance->setCurrentProgram (program);
    juce::AudioBuffer<float> buffer (ours.bufferChannels(), blockSize);
    juce::MidiBuffer midi;
    // Rounds up to whole blocks: 38 at a block size of 64, 3 at 1024. The size must be positive or
    // the loop never ends.
    for (int frames = 0; frames < 2400; frames += blockSize)
    {
        buffer.clear();
        ours.instance->processBlock (buffer, midi);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
}
