#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace morvel
{
/** Sets one parameter from its ID and a value in its own unit (a choice by index or label, a switch by
    on/off/true/false/1/0). Throws RenderError for an unknown ID or a bad or out-of-range value. */
void applyParameterOverride (juce::AudioProcessorValueTreeState& parameters, const juce::String& id,
                             const juce::String& valueText);
} // namespace morvel
