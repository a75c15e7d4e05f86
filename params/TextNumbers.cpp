/*
 * Reads numbers from the start of a text without failing: whatever the input, the result is an
 * in-range int or a finite float.
 */
#include "TextNumbers.h"

#include <cmath>
#include <limits>

namespace morvel
{
int leadingInteger (const juce::String& text) noexcept
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    constexpr int64_t limit = (int64_t) std::numeric_limits<int>::max() + 1;
    int64_t magnitude = 0;
    while (*p >= '0' && *p <= '9')
    {
        // Capping at 2147483648 on each digit keeps long input from overflowing int64_t, yet
        // leaves room for the negative int minimum.
        magnitude = std::min (limit, magnitude * 10 + (int64_t) (*p - '0'));
        ++p;
    }

    const auto value = negative ? -magnitude : magnitude;
    return (int) juce::jlimit ((int64_t) std::numeric_limits<int>::min(),
                               (int64_t) std::numeric_limits<int>::max(), value);
}

float finiteFloatOrZero (const juce::String& text) noexcept
{
    const auto value = (float) text.getDoubleValue();
    return std::isfinite (value) ? value : 0.0f;
}
} // namespace morvel
