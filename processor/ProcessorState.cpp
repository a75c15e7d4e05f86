#include "MorvelOneAudioProcessor.h"

// Placeholder until state persistence lands.
void MorvelOneAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void MorvelOneAudioProcessor::setStateInformation (const void*, int) {}
