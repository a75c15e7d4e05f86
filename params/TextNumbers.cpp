#include "TextNumbers.h"

#include <cmath>
#include <limits>

namespace morvel
{
std::optional<int> strictWholeNumber (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (p.isEmpty())
        return std::nullopt;

    int64_t magnitude = 0;
    for (; !p.isEmpty(); ++p)
    {
        if (*p < '0' || *p > '9')
            return std::nullopt;
        magnitude =
            std::min ((int64_t) std::numeric_limits<int>::max() + 1, magnitude * 10 + (int64_t) (*p - '0'));
    }
    const auto value = negative ? -magnitude : magnitude;
    return (int) std::min ((int64_t) std::numeric_limits<int>::max(), value);
}

namespace
{
/** Whether the number's exponent, if it has one, has more significant digits than the framework's reader
    can add up without overflowing its int (its behaviour is then undefined). */
bool exponentTooLong (juce::CharPointer_UTF8 p) noexcept
{
    if (*p == '-' || *p == '+')
        ++p;
    while (p.isDigit() || *p == '.')
        ++p;
    if (*p != 'e' && *p != 'E')
        return false;
    ++p;
    if (*p == '-' || *p == '+')
        ++p;
    while (*p == '0')
        ++p;
    int digits = 0;
    for (; p.isDigit(); ++p)
        if (++digits > 9)
            return true;
    return false;
}
} // namespace

std::optional<float> strictFiniteFloat (const juce::String& text) noexcept
{
    // The framework's reader takes "nan" and "inf" and stops quietly at the first other character; a
    // number here must also hold a digit and end where the text ends. An exponent of ten significant
    // digits or more is refused before the reader's int overflows on it (no writer writes one).
    auto p = text.getCharPointer();
    const auto start = p.findEndOfWhitespace();
    if (exponentTooLong (start))
        return std::nullopt;
    const double value = juce::CharacterFunctions::readDoubleValue (p);
    bool digit = false;
    for (auto q = start; q != p; ++q)
        digit = digit || (*q >= '0' && *q <= '9');
    const auto asFloat = (float) value;
    if (!digit || !p.isEmpty() || !std::isfinite (value) || !std::isfinite (asFloat))
        return std::nullopt;
    return asFloat;
}

std::optional<bool> strictOnOff (const juce::String& text) noexcept
{
    if (text == "1")
        return true;
    if (text == "0")
        return false;
    return std::nullopt;
}
} // namespace morvel
