#pragma once

#include "../engine/sequencer/AcidPattern.h"

#include <juce_core/juce_core.h>

#include <map>
#include <string>

namespace morvel
{
/** One program: name, category, real parameter values by ID (byte-wise ordered) and its pattern. */
struct Preset
{
    juce::String name;
    juce::String category;
    std::map<std::string, float> values; ///< empty = an empty user slot
    PatternBytes pattern;
};
} // namespace morvel
