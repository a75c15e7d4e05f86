// The standalone's settings file is read by the framework's XML reader before any of our code runs
// (the application object loads it at start). A damaged file that the reader cannot finish would
// freeze the application at every start, so it is checked first and, if unreadable, moved aside: the
// application starts with default settings and the user's file is kept as it was.

#include "../presets/UntrustedXml.h"

#include <juce_core/juce_core.h>

namespace
{
/** Where the framework's standalone keeps its settings on Linux: ~/.config/<product name>.settings. */
juce::File standaloneSettingsFile()
{
    return juce::File ("~/.config").getChildFile (juce::String (JucePlugin_Name) + ".settings");
}

bool readableBySettingsReader (const juce::MemoryBlock& bytes)
{
    const auto* text = static_cast<const char*> (bytes.getData());
    const auto size = (int) bytes.getSize();
    return juce::CharPointer_UTF8::isValidString (text, size) &&
           isSafeForXmlReader (juce::String::fromUTF8 (text, size));
}

const bool settingsChecked = []
{
    const auto settings = standaloneSettingsFile();
    juce::MemoryBlock bytes;
    if (settings.existsAsFile() && settings.loadFileAsData (bytes) && !readableBySettingsReader (bytes))
        settings.moveFileTo (juce::File (settings.getFullPathName() + ".unreadable").getNonexistentSibling());
    return true;
}();
} // namespace
