/*
 * Reads a scale's text into cents and extends those pitches over an unlimited run of degrees. The
 * parser takes the description and note count from the first two content lines, then that many
 * pitch lines, and each pitch is reduced to cents whether written as cents or as a ratio. The
 * scale is filled in only after every check has passed, so a failed result carries just its
 * message. A successful one holds at least one note, which degreeCents and periodCents rely on.
 */
#include "ScalaScale.h"

#include "TuningText.h"

#include <cmath>

namespace morvel
{
using namespace tuning_text;

namespace
{
std::string atLine (int line, const std::string& what)
{
    return "Line " + std::to_string (line) + ": " + what;
}

/** A pitch line: cents when it holds a '.', else a ratio a/b or a whole number a. Text after the
    first word is a comment. */
bool parsePitch (const Line& line, double& cents, std::string& message)
{
    const auto word = firstWord (line.text);
    if (word.empty())
    {
        message = atLine (line.number, "a pitch is missing");
        return false;
    }
    // The point alone decides the unit: "2.0" is two cents, while "2" is the ratio 2/1, or 1200
    // cents.
    if (word.find ('.') != std::string::npos)
    {
        if (!parseDecimal (word, cents))
        {
            message = atLine (line.number, "\"" + word + "\" is not a number of cents");
            return false;
        }
        // Beyond this the frequencies leave the float range long before the keyboard ends.
        if (std::abs (cents) > 1.0e5)
        {
            message = atLine (line.number, "the pitch is out of range");
            return false;
        }
        return true;
    }

    const auto slash = word.find ('/');
    long long numerator = 0, denominator = 1;
    // Negative numbers are let through here so that they get the clearer message below. Twelve
    // digits also convert to double exactly.
    const bool parsed =
        slash == std::string::npos
            ? parseWholeNumber (word, -999999999999LL, 999999999999LL, numerator)
            : parseWholeNumber (word.substr (0, slash), -999999999999LL, 999999999999LL, numerator) &&
                  parseWholeNumber (word.substr (slash + 1), -999999999999LL, 999999999999LL, denominator);
    if (!parsed)
    {
        message = atLine (line.number, "\"" + word + "\" is not a ratio or a number of cents");
        return false;
    }
    if (numerator <= 0 || denominator <= 0)
    {
        message = atLine (line.number, "a ratio must be above zero");
        return false;
    }
    // 3/2 gives about 701.955 cents; a ratio below 1, such as 1/2, gives a negative value, here
    // -1200.
    cents = 1200.0 * std::log2 ((double) numerator / (double) denominator);
    return true;
}
} // namespace

// Divides with the remainder kept in 0..n-1, so degrees below 0 count down from the period
// beneath. In a scale of twelve 100-cent steps, degree -1 becomes period -1 and index 11: -1200 +
// 1100 = -100 cents.
double ScalaScale::degreeCents (long long degree) const noexcept
{
    const long long n = (long long) cents.size();
    long long periods = degree / n;
    long long index = degree % n;
    if (index < 0)
    {
        index += n;
        --periods;
    }
    // Degree 0 is not stored, so index i lives at cents[i - 1] and index 0 adds nothing.
    return (double) periods * periodCents() + (index == 0 ? 0.0 : cents[(size_t) (index - 1)]);
}

ScalaScaleResult parseScalaScale (const std::string& bytes)
{
    ScalaScaleResult result;
    if (auto refusal = refusalForBytes (bytes); !refusal.empty())
    {
        result.message = refusal;
        return result;
    }

    // Blank lines are kept here, since the description may be empty and must still take up the
    // first place.
    const auto lines = contentLines (bytes);
    if (lines.size() < 2)
    {
        result.message = "The scale has no note count";
        return result;
    }

    long long count = 0;
    const auto countWord = firstWord (lines[1].text);
    if (!parseWholeNumber (countWord, 0, 999999999LL, count))
    {
        result.message = atLine (lines[1].number, "the note count is not a whole number");
        return result;
    }
    if (count == 0)
    {
        result.message = "The scale has no notes";
        return result;
    }
    // Checked before the pitches are read, which bounds how many are stored.
    if (count > ScalaScale::maxNotes)
    {
        result.message = "Too many notes (at most " + std::to_string (ScalaScale::maxNotes) + ")";
        return result;
    }

    size_t next = 2;
    std::vector<double> cents;
    std::string message;
    while (next < lines.size() && (long long) cents.size() < count)
    {
        const auto& line = lines[next++];
        // Blank lines between pitches do not count towards the announced notes.
        if (trimmed (line.text).empty())
            continue;
        double value = 0.0;
        if (!parsePitch (line, value, message))
        {
            result.message = message;
            return result;
        }
        cents.push_back (value);
    }
    if ((long long) cents.size() < count)
    {
        result.message = "The scale announces " + std::to_string (count) + " notes but holds " +
                         std::to_string (cents.size());
        return result;
    }
    // Only blank lines may follow the last pitch, so a count that is too small is reported and not
    // silently cutting the scale short.
    for (; next < lines.size(); ++next)
        if (!trimmed (lines[next].text).empty())
        {
            result.message = atLine (lines[next].number, "more pitches than the note count says");
            return result;
        }

    result.ok = true;
    result.scale.description = trimmed (lines[0].text);
    result.scale.cents = std::move (cents);
    return result;
}

ScalaScale twelveToneEqualScale()
{
    ScalaScale scale;
    scale.description = "12-TET";
    for (int i = 1; i <= 12; ++i)
        scale.cents.push_back (100.0 * i);
    return scale;
}
} // namespace morvel
