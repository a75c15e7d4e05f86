/*
 * Converts between slot numbers and names such as "B3"; the two functions are inverses over the
 * valid slots and keep no state.
 */
#include "PatternSlotName.h"

namespace morvel
{
std::string patternSlotName (int slot)
{
    if (slot < 0 || slot >= numPatternSlots)
        return "?";
    // Slot 18 gives 'A' + 18 / 16 = 'B' and 18 % 16 + 1 = 3, so "B3".
    return std::string (1, (char) ('A' + slot / slotsPerPatternBank)) +
           std::to_string (slot % slotsPerPatternBank + 1);
}

std::optional<int> parsePatternSlot (const std::string& text)
{
    if (text.size() < 2 || text.size() > 3)
        return std::nullopt;
    const char letter = text[0];
    const int bank = (letter >= 'A' && letter <= 'D')   ? letter - 'A'
                     : (letter >= 'a' && letter <= 'd') ? letter - 'a'
                                                        : -1;
    if (bank < 0 || text[1] < '1' || text[1] > '9')
        return std::nullopt;
    int number = text[1] - '0';
    if (text.size() == 3)
    {
        if (text[2] < '0' || text[2] > '9')
            return std::nullopt;
        number = number * 10 + (text[2] - '0');
    }
    // Two digits reach 99: without this check "A17" would give 16, the slot of B1.
    if (number > slotsPerPatternBank)
        return std::nullopt;
    return bank * slotsPerPatternBank + number - 1;
}
} // namespace morvel
