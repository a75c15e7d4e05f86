#pragma once

#include "../engine/sequencer/AcidPattern.h"

#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <string>
#include <vector>

/** One line of the raw factory list, before its category template is merged in. */
struct FactoryPresetEntry
{
    juce::String category;
    juce::String name;
    /** Built from ID/value pairs; when a list names an ID twice, the first pair counts. */
    std::map<std::string, float> overrides;
    /** Stock pattern 0..8, or -1 for the category's default pattern. */
    int patternNumber;
};

/** The 100 entries in bank order; the position is the program number. */
const std::vector<FactoryPresetEntry>& factoryPresetList();

/** Base values of the category template; tags other than the eight named ones take the default template. */
const std::map<std::string, float>& categoryBaseValues (const juce::String& tag);

/** Stock patterns 1..8; 0 and any other number give pattern 0. */
PatternBytes stockPattern (int number);

/** master_vol per program number. */
extern const std::array<float, 100> factoryLoudness;
