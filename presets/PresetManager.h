#pragma once

#include "Preset.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

/** The 200 programs: 100 factory presets and 100 user slots kept in the user bank file. */
class PresetManager
{
public:
    static constexpr int numFactoryPresets = 100;
    static constexpr int numUserPresets = 100;
    static constexpr int numPrograms = numFactoryPresets + numUserPresets;

    /** The user bank lives in bankFolder (by default the per-user application-data folder). */
    PresetManager (juce::AudioProcessorValueTreeState& parameters, AcidPattern* livePattern,
                   const juce::File& bankFolder = defaultBankFolder());

    /** <app data>/MorvelAudio/morvel_one */
    static juce::File defaultBankFolder();

    Preset getPreset (int program) const;
    void selectProgram (int program);
    juce::String programName (int program) const;
    void saveToUserSlot (int slot, const juce::String& requestedName);
    void saveUserBank();
    void loadUserBank();

    int getCurrentIndex() const noexcept { return currentIndex.load(); }
    /** Used by the state restore: stores the number (limited to 0..199) without applying it. */
    void setCurrentIndex (int program) noexcept;

private:
    juce::AudioProcessorValueTreeState& parameters;
    AcidPattern* livePattern;
    juce::File bankFolder;
    std::vector<Preset> factoryPresets;
    std::vector<Preset> userPresets;
    std::atomic<int> currentIndex{0};
};
