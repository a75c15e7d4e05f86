#include "UntrustedXml.h"

namespace
{
using Cursor = juce::String::CharPointerType;

bool startsWith (Cursor at, const char* ascii) noexcept
{
    return juce::CharacterFunctions::compareUpTo (at, juce::CharPointer_ASCII (ascii),
                                                  (int) std::strlen (ascii)) == 0;
}

/** Steps over leading white space and one XML declaration, the only place a `<?` may stand. */
Cursor afterDeclaration (Cursor at) noexcept
{
    at.incrementToEndOfWhitespace();
    if (!startsWith (at, "<?xml"))
        return at;
    const auto end = juce::CharacterFunctions::find (at + 5, juce::CharPointer_ASCII ("?>"));
    return end.isEmpty() ? end : end + 2;
}
} // namespace

bool isSafeForXmlReader (const juce::String& text)
{
    auto at = text.getCharPointer();
    if (*at == 0xfeff) // a byte-order mark the string kept
        ++at;
    at = afterDeclaration (at);

    // Tags are counted, not parsed: `<name` opens, `</` and `/>` close. Quoted values in our own files
    // never hold `<` or `>` (the writer escapes them), so the count is exact for them; for other texts it
    // only decides whether the framework's reader may try.
    int depth = 0;
    for (juce::juce_wchar previous = 0; !at.isEmpty(); previous = *at, ++at)
    {
        if (*at == '>' && previous == '/')
            --depth;
        if (*at != '<')
            continue;

        const auto next = at[1];
        if (next == '?')
            return false;
        if (next == '!' && (at[2] == 'D' || at[2] == 'd'))
            return false;
        if (next == '/')
            --depth;
        else if (juce::CharacterFunctions::isLetter (next) || next == '_' || next == ':')
            if (++depth > maxUntrustedXmlDepth)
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
