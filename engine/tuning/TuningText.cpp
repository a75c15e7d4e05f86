/*
 * Holds the text handling shared by the scale and mapping readers: a check of the raw bytes, a
 * split into numbered lines, and strict number parsing. The readers call refusalForBytes first,
 * then contentLines, then take words from each line. The number parsers accept a word only as a
 * whole and leave the output value untouched when they return false.
 */
#include "TuningText.h"

#include <juce_core/juce_core.h>

#include <cstdint>

#include <cmath>

namespace morvel
{
namespace tuning_text
{
std::string refusalForBytes (const std::string& bytes)
{
    if (bytes.size() > maxFileBytes)
        return "The file is too large for a tuning file";
    for (const char c : bytes)
    {
        // Read as unsigned, so bytes of 0x80 and up, which UTF-8 uses, do not look like control
        // characters where char is signed.
        const auto u = (unsigned char) c;
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return "The file is not text";
    }
    if (!juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()))
        return "The file is not text";
    return {};
}

std::vector<Line> contentLines (const std::string& bytes)
{
    std::vector<Line> lines;
    size_t start = 0;
    int number = 0;
    // The <= makes empty text give one empty line, and text ending in a newline a last empty one.
    while (start <= bytes.size())
    {
        size_t end = bytes.find ('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        // Counted before comment lines starting with '!' are dropped, so messages name the line's
        // place in the file.
        ++number;
        std::string text = bytes.substr (start, end - start);
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.empty() || text[0] != '!')
            lines.push_back ({number, text});
        if (end == bytes.size())
            break;
        start = end + 1;
    }
    return lines;
}

std::string trimmed (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of (" \t");
    return text.substr (first, last - first + 1);
}

std::string firstWord (const std::string& text)
{
    const auto t = trimmed (text);
    return t.substr (0, t.find_first_of (" \t"));
}

bool parseWholeNumber (const std::string& word, long long minValue, long long maxValue, long long& value)
{
    // At most 18 characters, sign included, so the sum below cannot overflow a long long.
    if (word.empty() || word.size() > 18)
        return false;
    size_t i = (word[0] == '-' || word[0] == '+') ? 1 : 0;
    if (i == word.size())
        return false;
    long long v = 0;
    for (; i < word.size(); ++i)
    {
        if (word[i] < '0' || word[i] > '9')
            return false;
        v = v * 10 + (word[i] - '0');
    }
    if (word[0] == '-')
        v = -v;
    if (v < minValue || v > maxValue)
        return false;
    value = v;
    return true;
}

bool parseDecimal (const std::string& word, double& value)
{
    // Read here rather than by strtod, which follows the host's locale, or the framework's reader,
    // whose exponent overflows on long digit runs: a sign, digits, at most one point, no exponent.
    size_t i = (!word.empty() && (word[0] == '-' || word[0] == '+')) ? 1 : 0;
    uint64_t mantissa = 0;
    int significant = 0, fractionDigits = 0, integerDigitsDropped = 0;
    bool point = false, digits = false;
    for (; i < word.size(); ++i)
    {
        const char c = word[i];
        if (c == '.' && !point)
        {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        digits = true;
        // Eighteen digits fit in the 64-bit mantissa. Later digits before the point still raise
        // the exponent; those after it are dropped.
        if (significant >= 18)
        {
            if (!point)
                ++integerDigitsDropped; // beyond any pitch the readers accept; kept only as a magnitude
            continue;
        }
        // Leading zeros do not use up the 18 digits.
        if (mantissa != 0 || c != '0')
            ++significant;
        mantissa = mantissa * 10 + (uint64_t) (c - '0');
        if (point)
            ++fractionDigits;
    }
    if (!digits || integerDigitsDropped > 300)
        return false;
    // "701.955" gives mantissa 701955 with three fraction digits, so 701955 x 10^-3.
    double v = (double) mantissa * std::pow (10.0, (double) (integerDigitsDropped - fractionDigits));
    if (word[0] == '-')
        v = -v;
    // Even with the limit of 300 dropped digits, the product can exceed the double range.
    if (!std::isfinite (v))
        return false;
    value = v;
    return true;
}
} // namespace tuning_text
} // namespace morvel
