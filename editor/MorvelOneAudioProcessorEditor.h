#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class MorvelOneAudioProcessor;

/** The front panel. */
class MorvelOneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit MorvelOneAudioProcessorEditor (MorvelOneAudioProcessor& processor);
    ~MorvelOneAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    MorvelOneAudioProcessor& processorRef;
};
