/*
 * Turns the text of a keyboard mapping into a checked KeyboardMapping, and answers which scale
 * degree a key plays. The parser refuses unreadable bytes, then reads seven header lines by
 * position, then one entry per mapped key, and stops at the first error with a message. Its last
 * step asks degreeOfKey about the reference key, so a mapping reported as ok has a pitch to tune
 * from.
 */
#include "KeyboardMapping.h"

#include "TuningText.h"

namespace morvel
{
using namespace tuning_text;

// Splits the distance from middleKey into whole repeats of the map and an index within it. With
// middle key 60, degrees {0, 2, 4, 5, 7, 9, 11} and a period of 12, key 59 gives index 6 and
// repeats -1, so degree 11 - 12 = -1.
long long KeyboardMapping::degreeOfKey (int key, int scaleSize) const noexcept
{
    const long long fromMiddle = (long long) key - middleKey;
    if (degrees.empty())
        return fromMiddle;
    const long long size = (long long) degrees.size();
    long long repeats = fromMiddle / size;
    long long index = fromMiddle % size;
    // C++ division rounds towards zero, so keys below the middle key leave a negative remainder;
    // this moves them into the repeat below.
    if (index < 0)
    {
        index += size;
        --repeats;
    }
    const int entry = degrees[(size_t) index];
    // Tested before the sum, where the -1 marker would pass for a real degree.
    if (entry == unmapped)
        return silentKey;
    const long long period = periodDegree > 0 ? periodDegree : scaleSize;
    return entry + repeats * period;
}

namespace
{
std::string atLine (int line, const std::string& what)
{
    return "Line " + std::to_string (line) + ": " + what;
}
} // namespace

KeyboardMappingResult parseKeyboardMapping (const std::string& bytes)
{
    KeyboardMappingResult result;
    if (auto refusal = refusalForBytes (bytes); !refusal.empty())
    {
        result.message = refusal;
        return result;
    }

    // Blank lines are dropped, so the header positions count only lines that hold something, while
    // each Line keeps its number in the file for messages.
    std::vector<Line> lines;
    for (auto& line : contentLines (bytes))
        if (!trimmed (line.text).empty())
            lines.push_back (line);

    const char* const headerNames[] = {"the map size",     "the first key",     "the last key",
                                       "the middle key",   "the reference key", nullptr,
                                       "the octave degree"};
    if (lines.size() < 7)
    {
        result.message = "The keyboard mapping is missing its header lines";
        return result;
    }

    long long header[7] = {};
    const long long limits[7][2] = {{0, 128}, {0, 127}, {0, 127}, {0, 127}, {0, 127}, {0, 0}, {0, 1024}};
    for (int i = 0; i < 7; ++i)
    {
        if (i == 5)
            continue;
        if (!parseWholeNumber (firstWord (lines[(size_t) i].text), limits[i][0], limits[i][1], header[i]))
        {
            result.message = atLine (lines[(size_t) i].number,
                                     std::string (headerNames[i]) + " is not a whole number in range");
            return result;
        }
    }
    double referenceHz = 0.0;
    if (!parseDecimal (firstWord (lines[5].text), referenceHz) || referenceHz <= 0.0 || referenceHz > 1.0e6)
    {
        result.message = atLine (lines[5].number, "the reference frequency is not a number above zero");
        return result;
    }
    if (header[1] > header[2])
    {
        result.message = "The first key lies above the last key";
        return result;
    }

    auto& mapping = result.mapping;
    const auto size = (size_t) header[0];
    // Unmapped keys at the end of the map may be left out.
    mapping.degrees.assign (size, KeyboardMapping::unmapped);
    size_t entry = 0;
    for (size_t i = 7; i < lines.size(); ++i, ++entry)
    {
        const auto word = firstWord (lines[i].text);
        // Tested before the entry is read, so even a surplus x is refused.
        if (entry >= size)
        {
            result.message = atLine (lines[i].number, "more entries than the map size says");
            return result;
        }
        long long degree = 0;
        // The slot already holds unmapped from the assign above.
        if (word == "x" || word == "X")
            continue;
        if (!parseWholeNumber (word, 0, 1000000, degree))
        {
            result.message = atLine (lines[i].number, "\"" + word + "\" is not a scale degree or x");
            return result;
        }
        mapping.degrees[entry] = (int) degree;
    }

    mapping.firstKey = (int) header[1];
    mapping.lastKey = (int) header[2];
    mapping.middleKey = (int) header[3];
    mapping.referenceKey = (int) header[4];
    mapping.referenceHz = referenceHz;
    mapping.periodDegree = (int) header[6];
    // Needs the fields set above. The scale size of 1 is arbitrary: it only affects the period,
    // never whether the key is silent.
    if (mapping.degreeOfKey (mapping.referenceKey, 1) == KeyboardMapping::silentKey)
    {
        result.message = "The reference key is not mapped";
        return result;
    }
    result.ok = true;
    return result;
}
} // namespace morvel
