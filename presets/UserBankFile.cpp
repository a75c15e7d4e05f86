/*
 * Converts user presets to and from an XML bank document and moves it to and from disk. Reading
 * parses the whole file and checks the root tag before touching a slot, then overwrites the slots
 * its elements name. Slots without an element keep their contents, so a bank is merged into the
 * vector.
 */
#include "UserBankFile.h"

#include "../params/TextNumbers.h"
#include "ReplaceFileSafely.h"
#include "UntrustedXml.h"

namespace morvel
{
namespace
{
constexpr const char* rootTag = "MorvelOneUserBank";
constexpr int numSlots = 100;

juce::String patternText (const PatternBytes& bytes)
{
    AcidPattern pattern;
    pattern.store (bytes);
    return juce::String (patternToString (pattern));
}

void applyElement (const juce::XmlElement& element, std::vector<Preset>& userPresets)
{
    if (!element.hasAttribute ("slot"))
        return;
    const int slot = leadingInteger (element.getStringAttribute ("slot"));
    // The vector is never resized: with 100 presets slot 99 is the last accepted, and a shorter
    // vector lowers that limit.
    if (slot < 0 || slot >= numSlots || (size_t) slot >= userPresets.size())
        return;

    auto& preset = userPresets[(size_t) slot];
    if (element.hasAttribute ("name"))
        preset.name = element.getStringAttribute ("name");

    // Cleared first, so parameters the element lacks don't survive from the slot's previous
    // preset.
    preset.values.clear();
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto attributeName = element.getAttributeName (i);
        // The prefix keeps parameter ids apart from the slot, name and pattern attributes: "p_x"
        // fills values["x"].
        if (attributeName.startsWith ("p_"))
            preset.values[attributeName.substring (2).toStdString()] =
                finiteFloatOrZero (element.getAttributeValue (i));
    }

    // Parsed into a local, so a pattern that fails to parse leaves the preset's old one in place.
    AcidPattern parsed;
    if (patternFromString (parsed, element.getStringAttribute ("pattern").toStdString()))
        preset.pattern = parsed.load();
}
} // namespace

juce::File userBankFile (const juce::File& folder)
{
    folder.createDirectory();
    return folder.getChildFile ("user_presets.xml");
}

std::unique_ptr<juce::XmlElement> createUserBankXml (const std::vector<Preset>& userPresets)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    for (size_t slot = 0; slot < userPresets.size() && slot < (size_t) numSlots; ++slot)
    {
        const auto& preset = userPresets[slot];
        // A preset without values counts as empty, even if it has a name or pattern.
        if (preset.values.empty())
            continue;

        auto* element = root->createNewChildElement ("Preset");
        element->setAttribute ("slot", (int) slot);
        element->setAttribute ("name", preset.name);
        element->setAttribute ("pattern", patternText (preset.pattern));
        for (const auto& [id, value] : preset.values)
            element->setAttribute ("p_" + juce::String (id), (double) value);
    }
    return root;
}

bool applyUserBankXml (const juce::XmlElement& root, std::vector<Preset>& userPresets)
{
    if (root.getTagName() != rootTag)
        return false;
    // When two elements name the same slot, the later one's values win.
    for (const auto* element : root.getChildIterator())
        applyElement (*element, userPresets);
    return true;
}

bool readUserBankFile (const juce::File& file, std::vector<Preset>& userPresets)
{
    const auto root = parseUntrustedXmlFile (file);
    return root != nullptr && applyUserBankXml (*root, userPresets);
}

bool writeUserBankFile (const juce::File& file, const std::vector<Preset>& userPresets)
{
    return replaceFileWithXml (file, *createUserBankXml (userPresets));
}
} // namespace morvel
