#pragma once

#include "../../engine/sequencer/PatternMemory.h"
#include "PatternKeys.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace morvel
{
/** The state's child element for the pattern memory. The root's "pattern" attribute keeps the playing
    slot's steps (so releases without the memory load the sound), so that slot's steps are not repeated
    here. */
inline constexpr const char* patternMemoryXmlTag = "PATTERN_MEMORY";

/** nullptr while nothing of the memory or the selection keys is in use: the state is then what earlier
    releases wrote. */
std::unique_ptr<juce::XmlElement> patternMemoryToXml (const PatternMemoryContent& content,
                                                      const PatternKeySettings& keys);

/** Reads the element whole: on success fills content (the playing slot's steps left as they were given)
    and keys and returns an empty string; on any malformed part returns the reason and changes nothing. */
juce::String patternMemoryFromXml (const juce::XmlElement& element, PatternMemoryContent& content,
                                   PatternKeySettings& keys);
} // namespace morvel
