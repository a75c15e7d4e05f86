#pragma once

#include <string>
#include <vector>

namespace morvel
{
/** Line handling shared by the scale and keyboard-mapping readers: both formats are text whose lines
    starting with '!' are comments. */
namespace tuning_text
{
constexpr size_t maxFileBytes = 256 * 1024;

/** One line that is not a comment, with its 1-based line number for messages. */
struct Line
{
    int number;
    std::string text; ///< without the line ending
};

/** Empty when the bytes are text (UTF-8, no control characters but tab and line endings, not too
    large); otherwise the one-line reason. */
std::string refusalForBytes (const std::string& bytes);

/** The lines that are not comments, in order; the first blank ones are kept (a scale's description may
    be empty). */
std::vector<Line> contentLines (const std::string& bytes);

/** Leading and trailing spaces and tabs removed. */
std::string trimmed (const std::string& text);

/** The first word (up to a space or tab) of the trimmed text. */
std::string firstWord (const std::string& text);

/** The whole word as a decimal integer within [minValue, maxValue]; false otherwise. */
bool parseWholeNumber (const std::string& word, long long minValue, long long maxValue, long long& value);

/** The whole word as a finite decimal number: an optional sign, digits and at most one point. */
bool parseDecimal (const std::string& word, double& value);
} // namespace tuning_text
} // namespace morvel
