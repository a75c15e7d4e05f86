#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class MorvelOneAudioProcessor;

/** The processor's editor, for MorvelOneAudioProcessor::setEditorFactory. */
juce::AudioProcessorEditor* createMorvelOneEditor (MorvelOneAudioProcessor& processor);
