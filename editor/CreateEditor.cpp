#include "CreateEditor.h"

#include "MorvelOneAudioProcessorEditor.h"

juce::AudioProcessorEditor* createMorvelOneEditor (MorvelOneAudioProcessor& processor)
{
    return new MorvelOneAudioProcessorEditor (processor);
}
