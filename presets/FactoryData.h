#pragma once

#include "../engine/sequencer/AcidPattern.h"

#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace morvel
{
/** Programs 0..99 are the factory presets. */
constexpr size_t factoryPresetCount = 100;
/** Stock patterns 0..8. */
constexpr size_t numStockPatterns = 9;

/** One record of the factory list, before its category template is merged in. */
struct FactoryPresetEntry
{
    juce::String category;
    juce::String name;
    /** Built from ID/value pairs; when a list names an ID twice, the first pair counts. */
    std::map<std::string, float> overrides;
    /** Stock pattern 0..8, or -1 for the category's default pattern. */
    int patternNumber = -1;
    /** The preset's master_vol. */
    float loudness = 0.0f;
};

/** The 100 entries in bank order; the position is the program number. */
const std::vector<FactoryPresetEntry>& factoryPresetList();

/** Base values of the category template; tags other than the eight named ones take the default template. */
const std::map<std::string, float>& categoryBaseValues (const juce::String& tag);

/** Stock patterns 1..8; 0 and any other number give pattern 0. */
PatternBytes stockPattern (int number);

/** master_vol per program number, read from each entry's loudness (0 outside 0..99). */
struct FactoryLoudness
{
    float operator[] (size_t program) const;
    size_t size() const noexcept { return factoryPresetCount; }
};
extern const FactoryLoudness factoryLoudness;

/** The embedded text the bank is read from. */
std::string_view embeddedFactoryBankText();

/** What the reader refused in the embedded factory data; empty for a complete bank. */
const std::vector<std::string>& factoryDataErrors();
} // namespace morvel
