#include "UntrustedXml.h"

#include "RegularFile.h"

#include <cstdint>
#include <cstring>

namespace morvel
{
namespace
{
// Markup is ASCII, so the text is scanned byte by byte whatever its characters are. Names are taken in
// ASCII only: the framework's reader ends a name at a character it does not count as a letter, and a
// name we took further than it does would put the two out of step.
bool isNameStart (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameChar (char c) noexcept
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool startsWith (const char* at, const char* prefix) noexcept
{
    return std::strncmp (at, prefix, std::strlen (prefix)) == 0;
}

const char* skipSpace (const char* at) noexcept
{
    while (isSpace (*at))
        ++at;
    return at;
}

const char* skipName (const char* at) noexcept
{
    while (isNameChar (*at))
        ++at;
    return at;
}

/** Past the first `terminator` at or after `at`, or nullptr when the text ends first. */
const char* pastTerminator (const char* at, const char* terminator) noexcept
{
    const auto* found = std::strstr (at, terminator);
    return found == nullptr ? nullptr : found + std::strlen (terminator);
}

int digitValue (char c, bool hex) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/** Whether every character is in the shortest UTF-8 form. The framework's reader decodes each character
    before it compares it with markup, and takes a longer form of an ASCII character ("\xc0\xbc") for the
    character itself; a byte scan would read it as text. Surrogates are let through, as the framework's
    strings hold them. */
bool isShortestUtf8 (const char* at) noexcept
{
    const auto continues = [] (unsigned char c) { return (c & 0xc0) == 0x80; };
    for (;;)
    {
        const auto lead = (unsigned char) *at;
        if (lead == 0)
            return true;
        if (lead < 0x80)
        {
            ++at;
            continue;
        }
        const int extra = lead >= 0xc2 && lead <= 0xdf   ? 1
                          : lead >= 0xe0 && lead <= 0xef ? 2
                          : lead >= 0xf0 && lead <= 0xf4 ? 3
                                                         : 0;
        if (extra == 0)
            return false;
        const auto second = (unsigned char) at[1];
        if ((lead == 0xe0 && second < 0xa0) || (lead == 0xf0 && second < 0x90) ||
            (lead == 0xf4 && second > 0x8f))
            return false;
        for (int i = 1; i <= extra; ++i)
            if (!continues ((unsigned char) at[i]))
                return false;
        at += 1 + extra;
    }
}

/** Past a reference at `at` (its `&`): one of the five predefined entities (there is no document type to
    declare others), or a reference to a character a string can hold (surrogates too: the framework's
    writer writes every character it cannot write plainly as one), in as many digits as the framework's
    reader takes. Anything else is refused: the framework's reader would take a malformed reference up to
    wherever the next `;` is, or skip the character after it, and so read markup where we read text. */
const char* pastReference (const char* at) noexcept
{
    ++at;
    for (const auto* name : {"amp;", "lt;", "gt;", "quot;", "apos;"})
        if (startsWith (at, name))
            return at + std::strlen (name);
    if (*at != '#')
        return nullptr;

    const bool hex = *++at == 'x';
    if (hex)
        ++at;
    const int maxDigits = hex ? 8 : 12;
    std::uint64_t code = 0;
    int digits = 0;
    for (int value; (value = digitValue (*at, hex)) >= 0; ++at)
    {
        if (++digits > maxDigits)
            return nullptr;
        code = code * (hex ? 16u : 10u) + (std::uint64_t) value;
    }
    return digits > 0 && *at == ';' && code > 0 && code <= 0x10ffff ? at + 1 : nullptr;
}

/** Past a start tag at `at` (its `<`), with whether it closes itself, or nullptr when it is malformed:
    each attribute after white space, `=` and a value in either quote, in which `<` and `>` are data. */
const char* pastStartTag (const char* at, bool& closesItself) noexcept
{
    at = skipName (at + 1);
    for (;;)
    {
        const auto* beforeSpace = at;
        at = skipSpace (at);
        if (*at == '>')
        {
            closesItself = false;
            return at + 1;
        }
        if (at[0] == '/' && at[1] == '>')
        {
            closesItself = true;
            return at + 2;
        }
        if (at == beforeSpace || !isNameStart (*at))
            return nullptr;
        at = skipSpace (skipName (at));
        if (*at != '=')
            return nullptr;
        at = skipSpace (at + 1);
        const char quote = *at;
        if (quote != '"' && quote != '\'')
            return nullptr;
        for (++at; *at != quote;)
        {
            if (*at == 0)
                return nullptr;
            at = *at == '&' ? pastReference (at) : at + 1;
            if (at == nullptr)
                return nullptr;
        }
        ++at;
    }
}

/** Past an end tag at `at` (its `</`): a name and optional white space. The framework's reader does not
    compare the name with the start tag's, nor does this. A text cut off inside an end tag ends every
    element open there, as it does for the framework's reader, so a file cut off at its very end still
    reads: past the end then. */
const char* pastEndTag (const char* at, bool& cutOff) noexcept
{
    const auto* name = at + 2;
    at = skipSpace (skipName (name));
    cutOff = *at == 0;
    if (cutOff)
        return at;
    return *at == '>' && isNameStart (*name) ? at + 1 : nullptr;
}

/** Past white space and comments, the only things allowed around the root element here. */
const char* pastMisc (const char* at) noexcept
{
    for (at = skipSpace (at); startsWith (at, "<!--"); at = skipSpace (at))
        if ((at = pastTerminator (at + 4, "-->")) == nullptr)
            return nullptr;
    return at;
}

/** Past the root element at `at` (its `<`), or nullptr when it is malformed or nests too deep. One pass
    over the text, no recursion: markup inside comments, CDATA sections and attribute values is data. */
const char* pastRootElement (const char* at, int maxDepth) noexcept
{
    int depth = 0; // elements open around `at`
    do
    {
        if (*at == 0)
            return nullptr;
        if (*at == '&')
            at = pastReference (at);
        else if (*at != '<')
            ++at;
        else if (at[1] == '/')
        {
            bool cutOff = false;
            at = pastEndTag (at, cutOff);
            depth = cutOff ? 0 : depth - 1;
        }
        else if (startsWith (at, "<!--"))
            at = pastTerminator (at + 4, "-->");
        else if (startsWith (at, "<![CDATA["))
            at = pastTerminator (at + 9, "]]>");
        else if (isNameStart (at[1]) && depth < maxDepth)
        {
            bool closesItself = false;
            at = pastStartTag (at, closesItself);
            if (!closesItself)
                ++depth;
        }
        else
        {
            // An instruction (the framework's reader can loop for ever on one), a document type, a
            // stray `<`, or an element nested deeper than the limit.
            return nullptr;
        }
    } while (at != nullptr && depth > 0);
    return at;
}
} // namespace

bool isSafeForXmlReader (const juce::String& text, int maxDepth)
{
    // A byte-order mark the string kept is not white space to the framework's reader: it reads nothing.
    const char* at = text.toRawUTF8();
    if (!isShortestUtf8 (at))
        return false;
    at = skipSpace (at);
    if (startsWith (at, "<?xml") && (at = pastTerminator (at + 5, "?>")) == nullptr)
        return false;
    at = pastMisc (at);
    if (at == nullptr || at[0] != '<' || !isNameStart (at[1]))
        return false;
    at = pastRootElement (at, maxDepth);
    if (at != nullptr)
        at = pastMisc (at);
    return at != nullptr && *at == 0;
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
    if (readRegularFile (file, maxUntrustedXmlFileBytes, bytes).failed())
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
