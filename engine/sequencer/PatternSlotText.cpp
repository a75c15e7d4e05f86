/*
 * Writes pattern slots and whole banks as text and reads them back. The bank functions work line
 * by line through the slot functions, and both readers parse into a local copy that replaces the
 * caller's data only on success, so a refused text changes nothing.
 */
#include "PatternSlotText.h"

namespace morvel
{
std::string slotToText (const SlotText& slot)
{
    AcidPattern pattern;
    pattern.store (slot.steps);
    return patternToString (pattern) + " length=" + std::to_string (slot.length);
}

std::string bankToText (const std::array<SlotText, 16>& bank)
{
    std::string text;
    for (const auto& slot : bank)
        text += slotToText (slot) + "\n";
    return text;
}

std::string parseSlotText (const std::string& line, SlotText& slot)
{
    auto text = line;
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    SlotText read;
    const auto space = text.find (' ');
    if (space != std::string::npos)
    {
        const auto length = text.substr (space + 1);
        // Eight or nine characters leave one or two digits after "length=", so stoi can neither
        // throw nor overflow. A leading zero, as in "length=07", is refused; any failure becomes
        // 0, which the range check rejects.
        const bool digits =
            length.size() > 7 && length.size() <= 9 && length.compare (0, 7, "length=") == 0 &&
            length.find_first_not_of ("0123456789", 7) == std::string::npos && length[7] != '0';
        const int value = digits ? std::stoi (length.substr (7)) : 0;
        if (value < 1 || value > 16)
            return "a pattern's length is length=1 to length=16";
        read.length = value;
        text = text.substr (0, space);
    }
    // The steps alone, strictly: sixteen items, nothing after them.
    size_t items = 1;
    for (const char c : text)
        items += c == ';' ? 1 : 0;
    AcidPattern pattern;
    if (items != 16 || text.find_first_not_of ("0123456789:;-") != std::string::npos ||
        !patternFromString (pattern, text))
        return "not a pattern: sixteen flags:offset steps joined by ';'";
    read.steps = pattern.load();
    slot = read;
    return {};
}

std::string parseBankText (const std::string& text, std::array<SlotText, 16>& bank)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size())
    {
        // A last line without a break ends at the text's size. After a trailing break, at equals
        // the size and the loop stops without adding an empty line.
        const auto end = std::min (text.find ('\n', at), text.size());
        lines.push_back (text.substr (at, end - at));
        at = end + 1;
    }
    if (lines.size() != 16)
        return "a bank is sixteen pattern lines";
    std::array<SlotText, 16> read;
    for (size_t i = 0; i < 16; ++i)
    {
        const auto problem = parseSlotText (lines[i], read[i]);
        if (!problem.empty())
            return "line " + std::to_string (i + 1) + ": " + problem;
    }
    bank = read;
    return {};
}
} // namespace morvel
