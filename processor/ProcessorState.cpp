#include "MorvelOneAudioProcessor.h"

#include "../presets/TextNumbers.h"
#include "StateBlob.h"

#include <cmath>

namespace
{
/** A parameter value that is not a finite float (corruption: "nan", "inf", 1e39) must never reach
    a parameter; its child is dropped, so the parameter tree treats it as missing (its default). */
void dropNonFiniteValues (juce::ValueTree& state)
{
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        const auto child = state.getChild (i);
        if (child.hasProperty ("value") && !std::isfinite ((float) child.getProperty ("value")))
            state.removeChild (i, nullptr);
    }
}
} // namespace

void MorvelOneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    state.setProperty ("presetIndex", presetManager.getCurrentIndex(), nullptr);
    state.setProperty ("pattern", juce::String (patternToString (acidPattern)), nullptr);
    state.setProperty ("stateVersion", 1, nullptr);
    // Written only while on, so a state without the lock is byte for byte what earlier releases wrote;
    // they ignore the attribute when it is there.
    state.removeProperty ("keepPattern", nullptr);
    if (presetManager.keepsPattern())
        state.setProperty ("keepPattern", 1, nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void MorvelOneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readStateXml (data, sizeInBytes);
    if (xml == nullptr)
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    dropNonFiniteValues (state);
    parameters.replaceState (state);

    presetManager.setCurrentIndex (leadingInteger (state.getProperty ("presetIndex", 0).toString()));
    patternFromString (acidPattern, state.getProperty ("pattern", "").toString().toStdString());
    presetManager.setKeepPattern (leadingInteger (state.getProperty ("keepPattern", 0).toString()) != 0);
}
