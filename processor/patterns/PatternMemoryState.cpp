/*
 * Turns the pattern memory and the selection keys into one XML element and back. Writing leaves
 * out what has its default value, and reading starts from default objects, so an absent attribute
 * or slot means the default. Reading works on local copies and hands them over only at the end,
 * which is why a failure halfway changes nothing. The steps of the playing slot are neither
 * written nor read here: the caller must have them in content, at the slot the element names as
 * playing, before reading.
 */
#include "PatternMemoryState.h"

#include <optional>

namespace morvel
{
namespace
{
juce::String chanceText (const std::array<uint8_t, 16>& chances)
{
    juce::StringArray items;
    for (const auto c : chances)
        items.add (juce::String ((int) c));
    return items.joinIntoString (";");
}

/** Digits only, at most three, within [low, high]. */
std::optional<int> strictNumber (const juce::String& text, int low, int high)
{
    // Three digits at most keep the value below 1000, so the conversion cannot overflow. Signs,
    // spaces and decimal points are refused, while leading zeros pass: "007" is 7.
    if (text.isEmpty() || text.length() > 3 || !text.containsOnly ("0123456789"))
        return std::nullopt;
    const int value = text.getIntValue();
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<std::array<uint8_t, 16>> parseChances (const juce::String& text)
{
    juce::StringArray items;
    items.addTokens (text, ";", "");
    // A gap between two separators counts as an item of its own, so "50;;50" has three;
    // strictNumber then refuses the empty one.
    if (items.size() != 16)
        return std::nullopt;
    std::array<uint8_t, 16> chances{};
    for (int k = 0; k < 16; ++k)
    {
        const auto value = strictNumber (items[k], 0, 100);
        if (!value)
            return std::nullopt;
        chances[(size_t) k] = (uint8_t) *value;
    }
    return chances;
}

// An absent switch is off, "0" and "1" are read, and anything else gives nothing. Callers must
// test whether there is a value before using it, since a switch that is validly off also holds
// false.
std::optional<bool> strictFlag (const juce::XmlElement& e, const char* name)
{
    if (!e.hasAttribute (name))
        return false;
    const auto text = e.getStringAttribute (name);
    if (text == "0" || text == "1")
        return text == "1";
    return std::nullopt;
}
} // namespace

std::unique_ptr<juce::XmlElement> patternMemoryToXml (const PatternMemoryContent& content,
                                                      const PatternKeySettings& keys)
{
    if (content.isDefault() && keys.isDefault())
        return nullptr;
    auto element = std::make_unique<juce::XmlElement> (patternMemoryXmlTag);
    element->setAttribute ("playing", juce::String (patternSlotName (content.playing)));
    if (content.chain.count > 0)
        element->setAttribute ("chain", juce::String (patternChainToString (content.chain)));
    if (content.chainOn)
        element->setAttribute ("chainOn", 1);
    // The three go together: once one of the two numbers is present, the reader asks for both.
    if (!keys.isDefault())
    {
        element->setAttribute ("keys", keys.enabled ? 1 : 0);
        element->setAttribute ("lowestKey", keys.lowestKey);
        element->setAttribute ("bankController", keys.bankController);
    }
    const PatternMemoryContent fresh;
    for (int i = 0; i < numPatternSlots; ++i)
    {
        const auto slot = (size_t) i;
        // Only the steps are held back for the playing slot. Its length and chances are still
        // written here when they differ from the defaults.
        const bool hasSteps = i != content.playing && content.steps[slot] != PatternBytes{};
        const bool hasLength = content.lengths[slot] != PatternMemoryContent::fullLength;
        const bool hasChance = content.chances[slot] != fresh.chances[slot];
        if (!hasSteps && !hasLength && !hasChance)
            continue;
        auto* child = element->createNewChildElement ("SLOT");
        child->setAttribute ("name", juce::String (patternSlotName (i)));
        if (hasSteps)
        {
            // The stored bytes pass through an AcidPattern because the text conversion works on
            // that type.
            AcidPattern steps;
            steps.store (content.steps[slot]);
            child->setAttribute ("steps", juce::String (patternToString (steps)));
        }
        if (hasLength)
            child->setAttribute ("length", (int) content.lengths[slot]);
        if (hasChance)
            child->setAttribute ("chance", chanceText (content.chances[slot]));
    }
    return element;
}

juce::String patternMemoryFromXml (const juce::XmlElement& element, PatternMemoryContent& content,
                                   PatternKeySettings& keys)
{
    PatternMemoryContent read;
    PatternKeySettings readKeys;

    const auto playing = parsePatternSlot (element.getStringAttribute ("playing").toStdString());
    if (!playing)
        return "the pattern memory names no playing slot";
    read.playing = *playing;
    // Taken from the caller's content at the slot just read, which need not be the slot
    // content.playing holds at this moment. Without this copy the final assignment would replace
    // those steps with the defaults.
    read.steps[(size_t) read.playing] = content.steps[(size_t) read.playing];

    if (element.hasAttribute ("chain"))
    {
        const auto problem =
            parsePatternChain (element.getStringAttribute ("chain").toStdString(), read.chain);
        if (!problem.empty())
            return juce::String (problem);
    }
    const auto chainOn = strictFlag (element, "chainOn");
    const auto keysOn = strictFlag (element, "keys");
    if (!chainOn || !keysOn)
        return "a pattern memory switch is neither 0 nor 1";
    read.chainOn = *chainOn;
    readKeys.enabled = *keysOn;
    // Either attribute makes both required, because a missing one reads as empty text and
    // strictNumber refuses that.
    if (element.hasAttribute ("lowestKey") || element.hasAttribute ("bankController"))
    {
        // 127 - 15 = 112 is the highest start that leaves room for sixteen keys.
        const auto low = strictNumber (element.getStringAttribute ("lowestKey"), 0, 127 - 15);
        const auto controller = strictNumber (element.getStringAttribute ("bankController"), 0, 127);
        if (!low || !controller)
            return "the pattern keys' range or bank controller is malformed";
        readKeys.lowestKey = *low;
        readKeys.bankController = *controller;
    }

    std::array<bool, numPatternSlots> seen{};
    for (const auto* child : element.getChildWithTagNameIterator ("SLOT"))
    {
        const auto slot = parsePatternSlot (child->getStringAttribute ("name").toStdString());
        // The slot is tested before it is used as an index, so an unreadable name never reaches
        // the array.
        if (!slot || seen[(size_t) *slot])
            return "a pattern slot is unnamed, malformed or named twice";
        seen[(size_t) *slot] = true;
        const auto index = (size_t) *slot;
        // Steps given for the playing slot are passed over without being parsed, so even malformed
        // ones do not fail the read.
        if (child->hasAttribute ("steps") && *slot != read.playing)
        {
            AcidPattern steps;
            if (!patternFromString (steps, child->getStringAttribute ("steps").toStdString()))
                return "the steps of " + juce::String (patternSlotName (*slot)) + " are malformed";
            read.steps[index] = steps.load();
        }
        if (child->hasAttribute ("length"))
        {
            const auto length = strictNumber (child->getStringAttribute ("length"), 1, 16);
            if (!length)
                return "the length of " + juce::String (patternSlotName (*slot)) + " is not 1 to 16";
            read.lengths[index] = (uint8_t) *length;
        }
        if (child->hasAttribute ("chance"))
        {
            const auto chances = parseChances (child->getStringAttribute ("chance"));
            if (!chances)
                return "the step chances of " + juce::String (patternSlotName (*slot)) + " are malformed";
            read.chances[index] = *chances;
        }
    }
    // Every check has passed by now; no return may follow between these two assignments, or the
    // caller would get half a result.
    content = read;
    keys = readKeys;
    return {};
}
} // namespace morvel
