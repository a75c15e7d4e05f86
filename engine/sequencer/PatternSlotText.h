#pragma once

#include "AcidPattern.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace morvel
{
/** One slot as text, for the clipboard: its steps as patternToString writes them, then " length=N". */
struct SlotText
{
    PatternBytes steps;
    int length = 16;
};

std::string slotToText (const SlotText& slot);
/** A bank: sixteen slot lines joined by line breaks. */
std::string bankToText (const std::array<SlotText, 16>& bank);

/** Reads one slot line ("<16 steps> length=N", the length optional and 1 to 16). Returns an empty string
    and sets slot, or the one-line reason and leaves slot as it was. */
std::string parseSlotText (const std::string& line, SlotText& slot);
/** Reads sixteen slot lines (a trailing line break allowed); all or nothing. */
std::string parseBankText (const std::string& text, std::array<SlotText, 16>& bank);
} // namespace morvel
