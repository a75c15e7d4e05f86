#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace morvel
{
/** One framework parameter per row of paramSpecs(), in table order. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace morvel
