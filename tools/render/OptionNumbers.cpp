/*
 * Reads command-line numbers in two steps: hasDecimalForm checks the whole text against the
 * grammar, then from_chars converts it without regard to locale. The form check has to come first,
 * because from_chars alone would also accept "inf" and "nan" or stop at trailing text.
 */
#include "OptionNumbers.h"

#include <charconv>
#include <cmath>
#include <string>

namespace morvel
{
namespace
{
bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}

/** [+-]? (digits (. digits*)? | . digits) ([eE] [+-]? digits)? over the whole text. */
bool hasDecimalForm (const std::string& text) noexcept
{
    size_t i = 0;
    const auto digits = [&]
    {
        const size_t start = i;
        while (i < text.size() && isDigit (text[i]))
            ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t mantissaDigits = digits();
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        mantissaDigits += digits();
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
    if (mantissaDigits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        // An exponent mark needs digits, so "1e" and "1e+" are refused.
        if (digits() == 0)
            return false;
    }
    return i == text.size();
}
} // namespace

std::optional<double> readDecimal (const juce::String& text)
{
    auto trimmed = text.trim().toStdString();
    if (!hasDecimalForm (trimmed))
        return std::nullopt;
    if (trimmed[0] == '+') // from_chars takes a minus sign only
        trimmed.erase (0, 1);
    double value = 0.0;
    const auto [end, error] = std::from_chars (trimmed.data(), trimmed.data() + trimmed.size(), value);
    // Out of range ("1e999") is as unusable as "inf".
    if (error != std::errc() || end != trimmed.data() + trimmed.size() || !std::isfinite (value))
        return std::nullopt;
    return value;
}

bool isWhole (double value) noexcept
{
    // The finite test matters because infinity equals its own floor.
    return std::isfinite (value) && value == std::floor (value);
}
} // namespace morvel
