#include "MorvelOneAudioProcessor.h"

#include "../presets/TextNumbers.h"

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

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void MorvelOneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return;
    // The framework takes the text as UTF-8 unchecked, and a malformed or cut-off sequence sends its
    // reader past the end of the buffer: such a blob is malformed and ignored.
    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (storedLength > 0 &&
        !juce::CharPointer_UTF8::isValidString (static_cast<const char*> (data) + 8,
                                                juce::jmin (sizeInBytes - 8, storedLength)))
        return;
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase ("PARAMETERS"))
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    dropNonFiniteValues (state);
    parameters.replaceState (state);

    presetManager.setCurrentIndex (leadingInteger (state.getProperty ("presetIndex", 0).toString()));
    patternFromString (acidPattern, state.getProperty ("pattern", "").toString().toStdString());
}
