#include "UntrustedXml.h"

#include <cstring>

namespace morvel
{
namespace
{
bool isNameStart (unsigned char c) noexcept
{
    // Every byte of a multi-byte UTF-8 character is 0x80 or above: a name may start with one.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

/** Steps over leading white space and one XML declaration, the only place a `<?` may stand. */
const char* afterDeclaration (const char* at) noexcept
{
    while (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n')
        ++at;
    if (std::strncmp (at, "<?xml", 5) != 0)
        return at;
    const auto* end = std::strstr (at + 5, "?>");
    return end == nullptr ? at + std::strlen (at) : end + 2;
}
} // namespace

bool isSafeForXmlReader (const juce::String& text)
{
    // Markup is ASCII, so the text is scanned byte by byte whatever its characters are.
    const char* at = text.toRawUTF8();
    if (std::strncmp (at, "\xef\xbb\xbf", 3) == 0) // a byte-order mark the string kept
        at += 3;
    at = afterDeclaration (at);

    // Tags are counted, not parsed: `<name` opens, `</` and `/>` close. Quoted values in our own files
    // never hold `<` or `>` (the writer escapes them), so the count is exact for them; for other texts it
    // only decides whether the framework's reader may try.
    int depth = 0;
    for (char previous = 0; *at != 0; previous = *at, ++at)
    {
        if (*at == '>' && previous == '/')
            --depth;
        if (*at != '<')
            continue;

        const auto next = (unsigned char) at[1];
        if (next == '?')
            return false;
        if (next == '!' && (at[2] == 'D' || at[2] == 'd'))
            return false;
        if (next == '/')
            --depth;
        else if (isNameStart (next) && ++depth > maxUntrustedXmlDepth)
            return false;
    }
    return true;
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    if (!isSafeForXmlReader (text))
        return nullptr;
    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (file == juce::File() || !file.existsAsFile() || !file.loadFileAsData (bytes))
        return nullptr;
    const auto* text = static_cast<const char*> (bytes.getData());
    const auto size = (int) bytes.getSize();
    const bool utf16 = size >= 2 && (((juce::uint8) text[0] == 0xff && (juce::uint8) text[1] == 0xfe) ||
                                     ((juce::uint8) text[0] == 0xfe && (juce::uint8) text[1] == 0xff));
    if (!utf16 && !juce::CharPointer_UTF8::isValidString (text, size))
        return nullptr;
    // The framework reads one character past a text that is nothing but a byte-order mark: a zero after
    // the data keeps that read inside the block.
    bytes.append ("", 1);
    return parseUntrustedXml (juce::String::createStringFromData (bytes.getData(), size));
}
} // namespace morvel
