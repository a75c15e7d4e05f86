#include "StandaloneSettingsGuard.h"

#include "../../presets/RegularFile.h"
#include "../../presets/UntrustedXml.h"

#include <optional>

namespace morvel
{
namespace
{
// The framework's property file forms (juce_PropertiesFile.cpp): a magic number, a value count and
// zero-terminated key and value pairs, the same compressed, or XML with one VALUE element per value.
constexpr juce::uint32 binaryMagic = juce::ByteOrder::makeInt ('P', 'R', 'O', 'P');
constexpr juce::uint32 compressedMagic = juce::ByteOrder::makeInt ('C', 'P', 'R', 'P');

/** An XML file's values are written back as child elements, two levels below its root. */
constexpr int maxValueDepth = maxUntrustedXmlDepth - 2;

bool startsAsMarkup (const juce::String& value)
{
    // The framework's reader steps over these before it looks for an element.
    auto at = value.getCharPointer();
    while (*at == ' ' || (*at >= 9 && *at <= 13))
        ++at;
    return *at == '<';
}

/** The framework's plug-in state blob (magic, length, text) of the holder's base64 text, parsed by our
    processor through the same check: that it would refuse, so the file is kept aside instead. */
bool isSafePluginState (const juce::String& base64)
{
    juce::MemoryBlock blob;
    if (!blob.fromBase64Encoding (base64) || blob.getSize() <= 8 ||
        juce::ByteOrder::littleEndianInt (blob.getData()) != 0x21324356)
        return true;
    const auto storedLength =
        (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (blob.getData(), 4));
    const auto* text = static_cast<const char*> (blob.getData()) + 8;
    const auto textLength = juce::jmin ((int) blob.getSize() - 8, storedLength);
    return textLength <= 0 || !juce::CharPointer_UTF8::isValidString (text, textLength) ||
           isSafeForXmlReader (juce::String::fromUTF8 (text, textLength));
}

/** A value as the framework will take it: parsed as XML whenever it starts as markup (when the file
    is saved, every value is tried). */
bool isSafeValue (const juce::String& key, const juce::String& value)
{
    if (startsAsMarkup (value) && !isSafeForXmlReader (value, maxValueDepth))
        return false;
    return key != "filterState" || isSafePluginState (value);
}

/** The zero-terminated string at `at`, or nothing when it is not UTF-8. The framework reads one to its
    zero byte or the end of the data. */
std::optional<juce::String> readString (const char*& at, const char* end)
{
    const auto* start = at;
    while (at < end && *at != 0)
        ++at;
    const auto length = (int) (at - start);
    if (at < end)
        ++at;
    if (!juce::CharPointer_UTF8::isValidString (start, length))
        return std::nullopt;
    return juce::String::fromUTF8 (start, length);
}

/** The binary form after its magic number, read as the framework reads it. */
bool isReadableBinary (const void* data, size_t size)
{
    if (size < 4)
        return true; // the framework reads no value
    int count = (int) juce::ByteOrder::littleEndianInt (data);
    const auto* at = static_cast<const char*> (data) + 4;
    const auto* end = static_cast<const char*> (data) + size;
    while (--count >= 0 && at < end)
    {
        const auto key = readString (at, end);
        const auto value = readString (at, end);
        if (!key || !value || (key->isNotEmpty() && !isSafeValue (*key, *value)))
            return false;
    }
    return true;
}

/** The compressed form after its magic number, expanded within bounds. */
bool isReadableCompressed (const void* data, size_t size)
{
    juce::MemoryInputStream compressed (data, size, false);
    juce::GZIPDecompressorInputStream expanding (compressed);
    juce::MemoryBlock expanded;
    expanding.readIntoMemoryBlock (expanded, (ssize_t) maxExpandedSettingsBytes + 1);
    return expanded.getSize() <= maxExpandedSettingsBytes &&
           isReadableBinary (expanded.getData(), expanded.getSize());
}

bool isReadableXml (const juce::MemoryBlock& bytes)
{
    const auto* text = static_cast<const char*> (bytes.getData());
    auto size = (int) bytes.getSize();
    // The framework's file reader steps over a UTF-8 byte-order mark.
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        size -= 3;
    }
    if (!juce::CharPointer_UTF8::isValidString (text, size))
        return false;
    const auto document = parseUntrustedXml (juce::String::fromUTF8 (text, size));
    if (document == nullptr)
        return false;
    if (!document->hasTagName ("PROPERTIES"))
        return true; // the framework takes nothing from it
    for (const auto* element : document->getChildWithTagNameIterator ("VALUE"))
    {
        const auto key = element->getStringAttribute ("name");
        const auto* child = element->getFirstChildElement();
        const auto value = child != nullptr
                               ? child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                               : element->getStringAttribute ("val");
        if (key.isNotEmpty() && !isSafeValue (key, value))
            return false;
    }
    return true;
}
} // namespace

bool isReadableSettings (const juce::MemoryBlock& bytes)
{
    if (bytes.getSize() >= 4)
    {
        const auto magic = juce::ByteOrder::littleEndianInt (bytes.getData());
        const auto* rest = juce::addBytesToPointer (bytes.getData(), 4);
        if (magic == binaryMagic)
            return isReadableBinary (rest, bytes.getSize() - 4);
        if (magic == compressedMagic)
            return isReadableCompressed (rest, bytes.getSize() - 4);
    }
    return isReadableXml (bytes);
}

bool setAsideUnreadableSettings (const juce::File& settings)
{
    if (!settings.exists())
        return false;
    // Anything but a regular file of a sane size goes aside unopened: a FIFO would block the reader.
    if (isRegularFile (settings) && (juce::uint64) settings.getSize() <= (juce::uint64) maxSettingsFileBytes)
    {
        juce::MemoryBlock bytes;
        if (readRegularFile (settings, maxSettingsFileBytes, bytes).failed())
            return false; // the framework cannot open it either, and starts with defaults
        if (bytes.isEmpty() || isReadableSettings (bytes))
            return false;
    }
    return settings.moveFileTo (
        juce::File (settings.getFullPathName() + ".unreadable").getNonexistentSibling());
}
} // namespace morvel
