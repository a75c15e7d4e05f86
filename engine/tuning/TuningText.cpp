#include "TuningText.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tuning_text
{
std::string refusalForBytes (const std::string& bytes)
{
    if (bytes.size() > maxFileBytes)
        return "The file is too large for a tuning file";
    for (const char c : bytes)
    {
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
    while (start <= bytes.size())
    {
        size_t end = bytes.find ('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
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
    if (word.empty() || word.size() > 64)
        return false;
    bool digits = false;
    for (const char c : word)
    {
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
            return false;
    }
    if (!digits)
        return false;
    // strtod is locale-bound; the locale of a plug-in's host is not ours, so the C form is parsed by
    // the framework's locale-free reader after the shape check above.
    const char* begin = word.c_str();
    auto pointer = juce::CharPointer_UTF8 (begin);
    const double v = juce::CharacterFunctions::readDoubleValue (pointer);
    if ((size_t) (pointer.getAddress() - begin) != word.size() || !std::isfinite (v))
        return false;
    value = v;
    return true;
}
} // namespace tuning_text
