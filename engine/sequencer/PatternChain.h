#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace morvel
{
/** The slots a chain plays in order, looping: 1 to maxEntries slot numbers, repeats allowed. */
struct PatternChain
{
    static constexpr int maxEntries = 64;
    std::array<uint8_t, maxEntries> slots{};
    int count = 0;

    bool operator== (const PatternChain& other) const noexcept
    {
        return count == other.count && std::equal (slots.begin(), slots.begin() + count, other.slots.begin());
    }
};

/** Text form: slot names separated by single spaces ("A1 A1 A2 B5"); the empty chain is "". */
std::string patternChainToString (const PatternChain& chain);

/** Reads slot names separated by spaces, tabs or line breaks (1 to 64 of them). On success fills chain and
   returns an empty string; otherwise returns the one-line reason and leaves chain as it was. */
std::string parsePatternChain (const std::string& text, PatternChain& chain);
} // namespace morvel
