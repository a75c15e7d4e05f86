#include "MorvelOneAudioProcessorEditor.h"

#include "../processor/MorvelOneAudioProcessor.h"

// Placeholder until the front panel lands.
MorvelOneAudioProcessorEditor::MorvelOneAudioProcessorEditor (MorvelOneAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processorRef (p)
{
    setSize (1200, 730);
}

MorvelOneAudioProcessorEditor::~MorvelOneAudioProcessorEditor() = default;

void MorvelOneAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void MorvelOneAudioProcessorEditor::resized() {}
