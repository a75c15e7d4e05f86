#pragma once

#include <optional>
#include <string>

namespace morvel
{
/** Pattern memory: four banks A to D of sixteen slots, A1 to D16, numbered 0 to 63 bank by bank. */
inline constexpr int numPatternBanks = 4;
inline constexpr int slotsPerPatternBank = 16;
inline constexpr int numPatternSlots = numPatternBanks * slotsPerPatternBank;

/** "A1" for slot 0 up to "D16" for slot 63. */
std::string patternSlotName (int slot);

/** The slot a name gives: a bank letter A to D (either case) and a number 1 to 16 without sign, spaces or
    leading zeros; anything else gives nothing. */
std::optional<int> parsePatternSlot (const std::string& text);
} // namespace morvel
