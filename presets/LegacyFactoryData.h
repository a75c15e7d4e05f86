#pragma once

#include "FactoryData.h"

// The factory tables as they were compiled in before the bank became data; kept only until the
// data file is proven equal to them.
namespace legacy
{
const std::vector<FactoryPresetEntry>& factoryPresetList();
const std::map<std::string, float>& categoryBaseValues (const juce::String& tag);
PatternBytes stockPattern (int number);
extern const std::array<float, 100> factoryLoudness;
} // namespace legacy
