/*
 * Converts a pattern chain to its line of slot names and back, the parser filling a local chain so
 * that an error at a late name discards the earlier ones too.
 */
#include "PatternChain.h"

#include "PatternSlotName.h"

namespace morvel
{
namespace
{
/** At most 16 characters of what the user typed, control characters shown as '?', for a one-line reply. */
std::string shown (const std::string& text)
{
    auto part = text.substr (0, 16);
    for (auto& c : part)
        if ((unsigned char) c < 0x20 || c == 0x7f)
            c = '?';
    return part;
}
} // namespace

std::string patternChainToString (const PatternChain& chain)
{
    std::string text;
    for (int i = 0; i < chain.count; ++i)
        text += (i > 0 ? " " : "") + patternSlotName (chain.slots[(size_t) i]);
    return text;
}

std::string parsePatternChain (const std::string& text, PatternChain& chain)
{
    PatternChain read;
    size_t i = 0;
    const auto isSpace = [&text] (size_t at)
    { return text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'; };
    while (i < text.size())
    {
        if (isSpace (i))
        {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !isSpace (end))
            ++end;
        const auto name = text.substr (i, end - i);
        const auto slot = parsePatternSlot (name);
        if (!slot)
            return "not a pattern slot in the chain: \"" + shown (name) + "\" (A1 to D16)";
        // Checked before the write, so the index stays within the 64 entries. The name was parsed
        // first, so a wrong 65th name is reported as a wrong name, not as a chain that is too
        // long.
        if (read.count == PatternChain::maxEntries)
            return "a chain holds at most 64 patterns";
        read.slots[(size_t) read.count++] = (uint8_t) *slot;
        i = end;
    }
    // Text that is empty or holds nothing but white space ends here.
    if (read.count == 0)
        return "a chain names 1 to 64 pattern slots (\"A1 A1 A2 B5\")";
    chain = read;
    return {};
}
} // namespace morvel
