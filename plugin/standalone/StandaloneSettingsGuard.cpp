/*
 * Checks the raw bytes of the settings file and renames it when they are not valid UTF-8 or fail
 * the XML check.
 */
#include "StandaloneSettingsGuard.h"

#include "../../presets/UntrustedXml.h"

namespace morvel
{
bool setAsideUnreadableSettings (const juce::File& settings)
{
    juce::MemoryBlock bytes;
    if (!settings.existsAsFile() || !settings.loadFileAsData (bytes))
        return false;
    const auto* text = static_cast<const char*> (bytes.getData());
    const auto size = (int) bytes.getSize();
    if (juce::CharPointer_UTF8::isValidString (text, size) &&
        isSafeForXmlReader (juce::String::fromUTF8 (text, size)))
        return false;
    // An earlier ".unreadable" file is kept, because getNonexistentSibling picks a free name.
    return settings.moveFileTo (
        juce::File (settings.getFullPathName() + ".unreadable").getNonexistentSibling());
}
} // namespace morvel
