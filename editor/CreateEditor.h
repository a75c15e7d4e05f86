#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace morvel
{
class MorvelOneAudioProcessor;

/** The processor's editor, for MorvelOneAudioProcessor::setEditorFactory. */
juce::AudioProcessorEditor* createMorvelOneEditor (MorvelOneAudioProcessor& processor);
} // namespace morvel
