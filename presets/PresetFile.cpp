/*
 * Turns one Preset into an XML document and back, so that a single program can travel as its own
 * file. Writing goes from the Preset through an XML tree to replaceFileWithXml. Reading goes from
 * the file's bytes to decoded text, to a tree, to a Preset. A fault in the document as a whole
 * refuses it, while faults in its items are counted in LeftOut, turned into the notice, and the
 * rest is still used.
 */
#include "PresetFile.h"

#include "../params/ParamSpecs.h"
#include "../params/TextNumbers.h"
#include "FactoryData.h"
#include "RegularFile.h"
#include "ReplaceFileSafely.h"
#include "UntrustedXml.h"
#include "UserBankFile.h"
#include "UserBankText.h"

#include <algorithm>
#include <set>

namespace morvel
{
namespace
{
constexpr const char* rootTag = "MorvelOnePreset";

const std::set<juce::String>& knownRootAttributes()
{
    static const std::set<juce::String> names{"formatVersion", "name", "category"};
    return names;
}

// Compares with each table ID in turn, and case matters: an ID in another case is unknown.
bool isKnownParameter (const juce::String& id)
{
    for (const auto& spec : paramSpecs())
        if (id == spec.id)
            return true;
    return false;
}

/** Counts what a reader of this version leaves out, for the notice. */
struct LeftOut
{
    int unknownItems = 0; ///< elements, attributes and parameter IDs this version does not know
    int notNumbers = 0;   ///< parameter values that are no finite number
    bool pattern = false; ///< a pattern that does not read

    void countUnknownAttributes (const juce::XmlElement& element, std::initializer_list<const char*> known)
    {
        // One extra attribute adds one to the count but does not drop its element: a Parameter
        // with id, value and a third attribute still gives its value.
        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            const auto name = element.getAttributeName (i);
            if (std::none_of (known.begin(), known.end(), [&name] (const char* k) { return name == k; }))
                ++unknownItems;
        }
    }
};

juce::String noticeOf (int version, const LeftOut& leftOut)
{
    // Each kind of loss adds one part. With two unknown items and a bad pattern the notice is "2
    // unknown item(s) left out, pattern does not read, stock pattern used"; with no loss in the
    // current format it is empty.
    juce::StringArray parts;
    if (leftOut.unknownItems > 0)
        parts.add (juce::String (leftOut.unknownItems) + " unknown item(s) left out");
    if (leftOut.notNumbers > 0)
        parts.add (juce::String (leftOut.notNumbers) + " value(s) not a number, defaults used");
    if (leftOut.pattern)
        parts.add ("pattern does not read, stock pattern used");
    // A later format gives a notice even when nothing was left out.
    if (version > presetFileFormatVersion)
        return "written by a later version (format " + juce::String (version) +
               "): read what this version knows" +
               (parts.isEmpty() ? juce::String() : ", " + parts.joinIntoString (", "));
    return parts.joinIntoString (", ");
}

PresetFileRead refused (const juce::String& why)
{
    PresetFileRead result;
    result.failure = why;
    return result;
}
} // namespace

std::unique_ptr<juce::XmlElement> createPresetFileXml (const Preset& preset)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    root->setAttribute ("formatVersion", presetFileFormatVersion);
    root->setAttribute ("name", preset.name);
    root->setAttribute ("category", preset.category);
    // The map is ordered by ID, so equal presets give their Parameter elements in the same order.
    for (const auto& [id, value] : preset.values)
    {
        auto* parameter = root->createNewChildElement ("Parameter");
        parameter->setAttribute ("id", juce::String (id));
        parameter->setAttribute ("value", (double) value); // as the user bank writes it
    }
    // The preset holds plain pattern bytes and patternToString takes an AcidPattern, so a local
    // one carries them across.
    AcidPattern pattern;
    pattern.store (preset.pattern);
    root->createNewChildElement ("Pattern")->setAttribute ("steps", juce::String (patternToString (pattern)));
    return root;
}

bool writePresetFile (const juce::File& file, const Preset& preset)
{
    return replaceFileWithXml (file, *createPresetFileXml (preset));
}

PresetFileRead readPresetFileText (const juce::String& text)
{
    const auto document = parseUntrustedXml (text);
    if (document == nullptr)
        return refused ("not readable XML");
    if (document->getTagName() != rootTag) // hasTagName ignores case
        return refused ("not a morvel one program file (the root is not <MorvelOnePreset>)");
    const auto version = strictWholeNumber (document->getStringAttribute ("formatVersion"));
    if (!version || *version < 1)
        return refused ("no format version: formatVersion is not a whole number from 1");

    PresetFileRead result;
    LeftOut leftOut;
    for (int i = 0; i < document->getNumAttributes(); ++i)
        if (knownRootAttributes().count (document->getAttributeName (i)) == 0)
            ++leftOut.unknownItems;

    auto& preset = result.preset;
    preset.name = document->getStringAttribute ("name").substring (0, maxLoadedNameLength);
    preset.category = document->getStringAttribute ("category", "USER").substring (0, maxLoadedNameLength);
    // Set before the children are read, so a file with no Pattern element, or only an unreadable
    // one, still ends with a usable pattern.
    preset.pattern = stockPattern (0);

    for (const auto* child : document->getChildIterator())
    {
        if (child->getTagName() == "Parameter")
        {
            leftOut.countUnknownAttributes (*child, {"id", "value"});
            const auto id = child->getStringAttribute ("id");
            // The ID is tested before the value, so an unknown ID with a bad value counts once, as
            // an unknown item. When an ID comes twice, the later finite value replaces the
            // earlier; a later value that is no number leaves the earlier one in place.
            if (!isKnownParameter (id))
                ++leftOut.unknownItems;
            else if (const auto value = strictFiniteFloat (child->getStringAttribute ("value")))
                preset.values[id.toStdString()] = *value;
            else
                ++leftOut.notNumbers;
        }
        else if (child->getTagName() == "Pattern")
        {
            leftOut.countUnknownAttributes (*child, {"steps"});
            // Parsed into a pattern of its own, so text that fails halfway cannot reach the
            // preset.
            AcidPattern parsed;
            if (patternFromString (parsed, child->getStringAttribute ("steps").toStdString()))
                preset.pattern = parsed.load();
            else
                leftOut.pattern = true;
        }
        else if (!child->isTextElement() || child->getText().trim().isNotEmpty())
        {
            // White space between elements is skipped without counting; other stray text and
            // unknown elements count one each.
            ++leftOut.unknownItems;
        }
    }
    result.ok = true;
    result.notice = noticeOf (*version, leftOut);
    return result;
}

PresetFileRead readPresetFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // The size limit applies here, before anything is decoded or parsed.
    const auto read = readRegularFile (file, maxPresetFileBytes, bytes);
    if (read.failed())
        return refused (read.getErrorMessage());
    const auto decoded = decodeBankText (bytes);
    if (decoded.form == BankTextForm::none)
        return refused ("not a text file");
    auto result = readPresetFileText (decoded.text);
    if (result.ok && decoded.form != BankTextForm::utf8)
    {
        const juce::String form =
            decoded.form == BankTextForm::windows1252 ? "read as Latin-1" : "read as UTF-16";
        // The text form comes first, as in "read as Latin-1, 1 unknown item(s) left out".
        result.notice = result.notice.isEmpty() ? form : form + ", " + result.notice;
    }
    return result;
}
} // namespace morvel
