/*
 * Stores the controller map as an XML file in the bank folder and loads it back.
 */
#include "MidiLearnDefaultFile.h"

#include "../../presets/ReplaceFileSafely.h"
#include "../../presets/UntrustedXml.h"

namespace morvel
{
juce::File midiLearnDefaultFile (const juce::File& bankFolder)
{
    return bankFolder.getChildFile ("midi_learn.xml");
}

bool saveMidiLearnDefault (const juce::File& file, const MidiLearn& learn)
{
    auto xml = learn.toXml();
    // An empty map is written as an empty root element, so loading it clears the pairings instead
    // of failing.
    if (xml == nullptr)
        xml = std::make_unique<juce::XmlElement> (MidiLearn::xmlTag);
    file.getParentDirectory().createDirectory();
    return replaceFileWithXml (file, *xml);
}

bool loadMidiLearnDefault (const juce::File& file, MidiLearn& learn)
{
    const auto root = parseUntrustedXmlFile (file);
    // On failure the current map stays as it is.
    if (root == nullptr || !root->hasTagName (MidiLearn::xmlTag))
        return false;
    learn.restoreFromXml (root.get());
    return true;
}
} // namespace morvel
