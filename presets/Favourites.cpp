/*
 * Keeps a set of program numbers as an XML file with one "Program" element per number. Reading
 * skips bad entries one by one and keeps the rest; the set also removes duplicates.
 */
#include "Favourites.h"

#include "PresetManager.h"
#include "ReplaceFileSafely.h"
#include "UntrustedXml.h"

namespace morvel
{
namespace
{
constexpr const char* rootTag = "MorvelOneFavourites";
}

juce::File favouritesFile (const juce::File& bankFolder)
{
    return bankFolder.getChildFile ("favourites.xml");
}

std::set<int> readFavourites (const juce::File& file)
{
    std::set<int> programs;
    const auto root = parseUntrustedXmlFile (file);
    if (root == nullptr || !root->hasTagName (rootTag))
        return programs;
    for (const auto* element : root->getChildWithTagNameIterator ("Program"))
    {
        const auto text = element->getStringAttribute ("number").trim();
        // Limiting the text to three digits rules out signs and overflow in getIntValue; "200"
        // passes here but fails the range test below.
        if (text.isEmpty() || text.length() > 3 || !text.containsOnly ("0123456789"))
            continue;
        const int program = text.getIntValue();
        if (program < PresetManager::numPrograms)
            programs.insert (program);
    }
    return programs;
}

bool writeFavourites (const juce::File& file, const std::set<int>& programs)
{
    juce::XmlElement root (rootTag);
    for (const int program : programs)
        if (program >= 0 && program < PresetManager::numPrograms)
            root.createNewChildElement ("Program")->setAttribute ("number", program);
    // The folder must exist first, since the temporary file is created beside the target.
    file.getParentDirectory().createDirectory();
    return replaceFileWithXml (file, root);
}
} // namespace morvel
