#include "StateBlob.h"

#include "../presets/UntrustedXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace morvel
{
namespace
{
/** "VC2!" little-endian: the framework's mark of an XML state blob. */
constexpr juce::uint32 stateMagic = 0x21324356;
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
} // namespace morvel
