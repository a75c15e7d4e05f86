#include "StateBlob.h"

#include "../presets/UntrustedXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <set>

namespace morvel
{
namespace
{
juce::int64 bytesOf (const juce::String& text) noexcept
{
    return (juce::int64) text.getNumBytesAsUTF8();
}

/** "VC2!" little-endian: the framework's mark of an XML state blob. */
constexpr juce::uint32 stateMagic = 0x21324356;

/** The bytes an element and its content take as text, counted until they pass limit; -1 when an element
    holds too many attributes. */
juce::int64 sizeOf (const juce::XmlElement& element, juce::int64 limit)
{
    if (element.isTextElement())
        return bytesOf (element.getText());
    if (element.getNumAttributes() > UnknownStateLimits::attributesPerElement)
        return -1;
    juce::NamedValueSet attributes; // read in one pass: indexing the element's list walks it each time
    attributes.setFromXmlAttributes (element);
    juce::int64 size = bytesOf (element.getTagName());
    for (int i = 0; i < attributes.size(); ++i)
        size += bytesOf (attributes.getName (i).toString()) + bytesOf (attributes.getValueAt (i).toString());
    for (const auto* child : element.getChildIterator())
    {
        if (size > limit)
            break;
        const auto childSize = sizeOf (*child, limit - size);
        if (childSize < 0)
            return -1;
        size += childSize;
    }
    return size;
}
} // namespace

std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return nullptr;
    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (storedLength <= 0)
        return nullptr;

    // The framework takes the text as UTF-8 unchecked, and a malformed or cut-off sequence sends its
    // reader past the end of the buffer: such a blob is malformed.
    const auto* text = static_cast<const char*> (data) + 8;
    const auto textLength = juce::jmin (sizeInBytes - 8, storedLength);
    if (!juce::CharPointer_UTF8::isValidString (text, textLength))
        return nullptr;

    auto xml = parseUntrustedXml (juce::String::fromUTF8 (text, textLength));
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase ("PARAMETERS"))
        return nullptr;
    return xml;
}

juce::ValueTree stateTreeFromXml (const juce::XmlElement& xml,
                                  const std::function<bool (const juce::String&)>& isParameterId,
                                  const juce::StringArray& knownAttributes, const juce::StringArray& leaveOut)
{
    // An element's attributes are a list the framework walks from its start for each index and each set:
    // they are read once, in order, and only the bounded number kept is ever set.
    juce::NamedValueSet attributes;
    attributes.setFromXmlAttributes (xml);
    juce::ValueTree tree (xml.getTagName());
    int unknownAttributes = 0;
    juce::int64 unknownAttributeBytes = 0;
    for (int i = 0; i < attributes.size(); ++i)
    {
        const auto name = attributes.getName (i).toString();
        const auto& value = *attributes.getVarPointerAt (i);
        if (!knownAttributes.contains (name))
        {
            unknownAttributeBytes += bytesOf (name) + bytesOf (value.toString());
            if (++unknownAttributes > UnknownStateLimits::rootAttributes ||
                unknownAttributeBytes > UnknownStateLimits::rootAttributeBytes)
                continue;
        }
        tree.setProperty (name, value, nullptr);
    }

    std::set<juce::String> parameterIds;
    int unknownChildren = 0;
    juce::int64 unknownChildBytes = 0;
    for (const auto* child : xml.getChildIterator())
    {
        if (child->isTextElement() || leaveOut.contains (child->getTagName()))
            continue;
        const bool parameter = child->hasTagName ("PARAM") &&
                               isParameterId (child->getStringAttribute ("id")) &&
                               parameterIds.insert (child->getStringAttribute ("id")).second;
        if (!parameter && (unknownChildren >= UnknownStateLimits::children ||
                           unknownChildBytes > UnknownStateLimits::childBytes))
            continue; // past the limits: not even measured
        const auto size = sizeOf (*child, UnknownStateLimits::childBytes);
        if (size < 0)
            continue;
        if (!parameter && (++unknownChildren > UnknownStateLimits::children ||
                           (unknownChildBytes += size) > UnknownStateLimits::childBytes))
            continue;
        tree.appendChild (juce::ValueTree::fromXml (*child), nullptr);
    }
    return tree;
}
} // namespace morvel
