#pragma once

#include "Preset.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace morvel
{
/** "user_presets.xml" in folder. Creates the folder (and missing parents) on every call, ignoring failure. */
juce::File userBankFile (const juce::File& folder);

/** Root "MorvelOneUserBank" with one "Preset" element per non-empty slot, in slot order. */
std::unique_ptr<juce::XmlElement> createUserBankXml (const std::vector<Preset>& userPresets);

/** Applies the elements of a bank document to the slots. Returns false, changing nothing, when the
    root is not exactly "MorvelOneUserBank". */
bool applyUserBankXml (const juce::XmlElement& root, std::vector<Preset>& userPresets);

/** Reads the file into the slots. Returns false, changing nothing, when the file is missing, is a
    folder, does not parse or has another root. */
bool readUserBankFile (const juce::File& file, std::vector<Preset>& userPresets);

/** Writes the bank through a temporary file beside the target that then replaces it, so a failed
    write leaves the previous file intact. Returns whether the file was replaced. */
bool writeUserBankFile (const juce::File& file, const std::vector<Preset>& userPresets);
} // namespace morvel
