#pragma once

#include "MorvelPanel.h"
#include "PanelFit.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace morvel
{
class MorvelOneAudioProcessor;

/** The plug-in window: one front panel, laid out on its design grid and scaled as a whole to fit inside
    whatever size the window has. */
class MorvelOneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit MorvelOneAudioProcessorEditor (MorvelOneAudioProcessor& processor);
    ~MorvelOneAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    MorvelPanel& getPanel() noexcept { return panel; }

private:
    PanelBoundsConstrainer constrainer;                 ///< sizes a host or a window sets
    juce::ComponentBoundsConstrainer cornerConstrainer; ///< the resize corner: the design ratio
    juce::ResizableCornerComponent resizeCorner;
    MorvelPanel panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorvelOneAudioProcessorEditor)
};
} // namespace morvel
