#include "PresetManager.h"

#include "../processor/ParamSpecs.h"

// Placeholder until the programs land: 200 empty programs that reset to defaults.

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& tree, AcidPattern* pattern,
                              const juce::File& folder)
    : parameters (tree), livePattern (pattern), bankFolder (folder)
{
    for (int i = 0; i < numFactoryPresets; ++i)
        factoryPresets.push_back ({"INIT", "ACID", {}, {}});
    for (int i = 0; i < numUserPresets; ++i)
        userPresets.push_back ({"USER " + juce::String (i + 1).paddedLeft ('0', 3), "USER", {}, {}});
}

juce::File PresetManager::defaultBankFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("MorvelAudio")
        .getChildFile ("morvel_one");
}

Preset PresetManager::getPreset (int program) const
{
    if (program < 0)
        return factoryPresets[0];
    program = std::min (program, numPrograms - 1);
    return program < numFactoryPresets ? factoryPresets[(size_t) program]
                                       : userPresets[(size_t) (program - numFactoryPresets)];
}

void PresetManager::selectProgram (int program)
{
    currentIndex.store (juce::jlimit (0, numPrograms - 1, program));
    const auto preset = getPreset (currentIndex.load());
    for (const auto& spec : paramSpecs())
        if (auto* parameter = parameters.getParameter (spec.id))
        {
            const auto found = preset.values.find (spec.id);
            const float value = found != preset.values.end() ? found->second : spec.def;
            parameter->setValueNotifyingHost (parameters.getParameterRange (spec.id).convertTo0to1 (value));
        }
    livePattern->store (preset.pattern);
}

juce::String PresetManager::programName (int program) const
{
    return getPreset (program).name;
}

void PresetManager::saveToUserSlot (int, const juce::String&) {}
void PresetManager::saveUserBank() {}
void PresetManager::loadUserBank() {}

void PresetManager::setCurrentIndex (int program) noexcept
{
    currentIndex.store (juce::jlimit (0, numPrograms - 1, program));
}
