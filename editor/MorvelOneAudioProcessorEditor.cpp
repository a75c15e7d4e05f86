#include "MorvelOneAudioProcessorEditor.h"

#include "../processor/MorvelOneAudioProcessor.h"

MorvelOneAudioProcessorEditor::MorvelOneAudioProcessorEditor (MorvelOneAudioProcessor& p)
    : juce::AudioProcessorEditor (p), panel (p)
{
    addAndMakeVisible (panel);
    setResizable (true, true);
    setResizeLimits (MorvelPanel::designWidth / 2, MorvelPanel::designHeight / 2,
                     MorvelPanel::designWidth * 2, MorvelPanel::designHeight * 2);
    getConstrainer()->setFixedAspectRatio ((double) MorvelPanel::designWidth /
                                           (double) MorvelPanel::designHeight);
    setSize (MorvelPanel::designWidth, MorvelPanel::designHeight);
}

MorvelOneAudioProcessorEditor::~MorvelOneAudioProcessorEditor() = default;

void MorvelOneAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff121316));
}

void MorvelOneAudioProcessorEditor::resized()
{
    // The panel keeps its design bounds; only its scale follows the window.
    panel.setBounds (0, 0, MorvelPanel::designWidth, MorvelPanel::designHeight);
    panel.setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) MorvelPanel::designWidth));
}
