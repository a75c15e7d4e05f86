/*
 * Parses the sectioned text of the factory bank into templates, stock patterns and presets,
 * collecting errors instead of stopping at the first. Reader goes through the text line by line: a
 * bracketed heading picks the section, and the records after it are split at '|' and handed to
 * that section's method. A template row, pattern or preset is checked whole before it is stored,
 * so a refused one leaves no values in the result. After the last line, checkComplete reports what
 * never arrived, using the sets filled on the way.
 */
#include "FactoryBankText.h"

#include <charconv>
#include <cmath>
#include <set>

namespace morvel
{
namespace
{
constexpr std::string_view defaultTemplateTag = "*";

// Carriage return counts as blank, so text with CRLF line ends reads like text with LF. Text made
// only of blanks gives an empty view.
std::string_view trimmed (std::string_view text)
{
    const auto first = text.find_first_not_of (" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr (first, text.find_last_not_of (" \t\r") - first + 1);
}

// Empty fields are kept, so "a||b" gives "a", "" and "b", and empty text gives one empty field.
// The views point into text and are valid only as long as it is.
std::vector<std::string_view> splitTrimmed (std::string_view text, char separator)
{
    std::vector<std::string_view> fields;
    for (;;)
    {
        const auto end = text.find (separator);
        fields.push_back (trimmed (text.substr (0, end)));
        if (end == std::string_view::npos)
            return fields;
        text.remove_prefix (end + 1);
    }
}

/** The whole field as a finite float, correctly rounded and independent of the C locale. */
bool readValue (std::string_view field, float& value)
{
    const auto* end = field.data() + field.size();
    const auto result = std::from_chars (field.data(), end, value);
    // from_chars stops at the first character it cannot use: "0.5x" parses as 0.5 and is refused
    // only by the ptr test. It also accepts "inf" and "nan", which isfinite refuses.
    return result.ec == std::errc() && result.ptr == end && std::isfinite (value);
}

// A minus sign is accepted, so callers must check the range themselves.
bool readInteger (std::string_view field, int& value)
{
    const auto* end = field.data() + field.size();
    const auto result = std::from_chars (field.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

bool isUtf8 (std::string_view text)
{
    return juce::CharPointer_UTF8::isValidString (text.data(), (int) text.size());
}

bool isParameterId (std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Holds the state of one pass over one text. The line count, section and sets are not reset and
// read() moves the content out, so each text needs a new Reader.
class Reader
{
public:
    FactoryBankContent read (std::string_view text)
    {
        while (!text.empty())
        {
            // Counted before blank lines and comments are skipped, so messages give the true
            // position in the text.
            ++lineNumber;
            const auto end = text.find ('\n');
            readLine (trimmed (text.substr (0, end)));
            text.remove_prefix (end == std::string_view::npos ? text.size() : end + 1);
        }
        checkComplete();
        return std::move (content);
    }

private:
    enum class Section
    {
        none,
        templates,
        patterns,
        presets
    };

    FactoryBankContent content;
    int lineNumber = 0;
    Section section = Section::none;
    std::set<std::string> sectionsSeen;
    std::vector<std::string> templateTags; ///< columns of the template table, once its header is read
    std::set<std::string> templateRows;
    std::set<int> patternsSeen;

    void fail (const std::string& what)
    {
        content.errors.push_back ("line " + std::to_string (lineNumber) + ": " + what);
    }

    void readLine (std::string_view line)
    {
        // The line is already trimmed, so an indented '#' also starts a comment; a '#' further
        // along is part of the record.
        if (line.empty() || line.front() == '#')
            return;
        if (line.front() == '[')
            return startSection (line);

        const auto fields = splitTrimmed (line, '|');
        switch (section)
        {
        case Section::templates:
            // Empty templateTags means no header has been accepted yet, so the first record of the
            // table has to be the header.
            return templateTags.empty() ? readTemplateHeader (fields) : readTemplateRow (fields);
        case Section::patterns:
            return readPattern (fields);
        case Section::presets:
            return readPreset (fields);
        case Section::none:
            return fail ("a record outside a known section");
        }
    }

    void startSection (std::string_view line)
    {
        const std::string name (line);
        if (name == "[templates]")
            section = Section::templates;
        else if (name == "[patterns]")
            section = Section::patterns;
        else if (name == "[presets]")
            section = Section::presets;
        else
        {
            // Leaving the previous section makes the records under an unknown heading fail too,
            // instead of being read into the wrong table.
            section = Section::none;
            return fail ("unknown section " + name);
        }
        // The section is already switched here, so a repeated heading is reported but the records
        // below it are still read.
        if (!sectionsSeen.insert (name).second)
            fail ("section " + name + " given twice");
    }

    void readTemplateHeader (const std::vector<std::string_view>& fields)
    {
        if (fields.size() < 2 || fields[0] != "parameter")
            return fail ("the template table must begin with \"parameter | TAG | ...\"");

        std::vector<std::string> tags;
        for (size_t i = 1; i < fields.size(); ++i)
        {
            const std::string tag (fields[i]);
            if (tag.empty() || content.templates.count (tag) != 0)
                return fail ("empty or repeated category tag in the template header");
            // Creates the tag's map at once, so a repeat later in the header is caught by count()
            // and a column with only blank cells still exists as a template.
            content.templates[tag];
            tags.push_back (tag);
        }
        templateTags = std::move (tags);
    }

    void readTemplateRow (const std::vector<std::string_view>& fields)
    {
        // Blank cells still need their separators: with two tags, "a | 1 |" splits into three
        // fields and passes, while "a | 1" is refused.
        if (fields.size() != templateTags.size() + 1)
            return fail ("a template row needs a parameter ID and " + std::to_string (templateTags.size()) +
                         " cells");
        const std::string id (fields[0]);
        if (!isParameterId (id) || !templateRows.insert (id).second)
            return fail ("bad or repeated parameter ID \"" + id + "\" in the template table");

        // Collects the cells first, so a bad number in the last column does not leave the earlier
        // columns stored. The pointers stay valid because templateTags does not change during the
        // loop.
        std::vector<std::pair<const std::string*, float>> row;
        for (size_t column = 0; column < templateTags.size(); ++column)
        {
            const auto cell = fields[column + 1];
            float value = 0.0f;
            // A blank cell leaves the ID out of that category's map, which differs from storing 0:
            // when the program is applied, an ID without a value takes the parameter's default.
            if (cell.empty())
                continue;
            if (!readValue (cell, value))
                return fail ("\"" + std::string (cell) + "\" is not a number (" + id + ")");
            row.emplace_back (&templateTags[column], value);
        }
        for (const auto& [tag, value] : row)
            content.templates[*tag][id] = value;
    }

    void readPattern (const std::vector<std::string_view>& fields)
    {
        int number = -1;
        if (fields.size() != 2 || !readInteger (fields[0], number))
            return fail ("a pattern needs its number and its steps");
        if (number < 0 || number >= (int) numStockPatterns || patternsSeen.count (number) != 0)
            return fail ("pattern number " + std::to_string (number) + " outside 0..8 or given twice");

        // Exactly the text form: the reader would otherwise mask flags and limit offsets silently.
        const std::string steps (fields[1]);
        AcidPattern pattern;
        if (!patternFromString (pattern, steps) || patternToString (pattern) != steps)
            return fail ("pattern " + std::to_string (number) + " is not sixteen flags:offset steps");

        // Marked only once the steps are accepted, so a refused pattern can still be given
        // correctly on a later line; otherwise checkComplete lists it as missing.
        patternsSeen.insert (number);
        content.stockPatterns[(size_t) number] = pattern.load();
    }

    void readPreset (const std::vector<std::string_view>& fields)
    {
        if (fields.size() != 5)
            return fail ("a preset needs name | category | pattern | loudness | overrides");

        if (fields[0].empty() || fields[1].empty() || !isUtf8 (fields[0]) || !isUtf8 (fields[1]))
            return fail ("a preset needs a name and a category");
        FactoryPresetEntry entry;
        entry.name = juce::String::fromUTF8 (fields[0].data(), (int) fields[0].size());
        entry.category = juce::String::fromUTF8 (fields[1].data(), (int) fields[1].size());

        entry.patternNumber = -1;
        // "-" skips the other tests and keeps -1, the mark for the category's default pattern. A
        // written "-1" parses as a number but is refused by the range test.
        if (fields[2] != "-" && (!readInteger (fields[2], entry.patternNumber) || entry.patternNumber < 0 ||
                                 entry.patternNumber >= (int) numStockPatterns))
            return fail ("pattern \"" + std::string (fields[2]) + "\" is neither - nor 0..8");

        if (!readValue (fields[3], entry.loudness) || entry.loudness <= 0.0f)
            return fail ("loudness \"" + std::string (fields[3]) + "\" is not a positive number");

        // An empty field means no overrides; it must not reach readOverrides, where it would split
        // into one empty pair and be refused.
        if (!fields[4].empty() && !readOverrides (fields[4], entry.overrides))
            return;
        // Position in this list is the program number, so a refused preset moves every later one
        // down by one. The count in checkComplete then reports a mismatch as well.
        content.presets.push_back (std::move (entry));
    }

    bool readOverrides (std::string_view text, std::map<std::string, float>& overrides)
    {
        for (const auto pair : splitTrimmed (text, ','))
        {
            // Splits at the first blank, so "a  0.5" gives "a" and, after trimming, "0.5". Without
            // a blank the value is empty and the pair is refused, as is the empty pair after a
            // trailing comma.
            const auto gap = pair.find_first_of (" \t");
            const auto id = pair.substr (0, gap);
            const auto valueText =
                gap == std::string_view::npos ? std::string_view() : trimmed (pair.substr (gap));
            float value = 0.0f;
            if (!isParameterId (id) || !readValue (valueText, value))
            {
                fail ("override \"" + std::string (pair) + "\" is not \"ID value\"");
                return false;
            }
            overrides.emplace (std::string (id), value); // an ID named twice keeps its first value
        }
        return true;
    }

    void checkComplete()
    {
        // These errors carry no line number, since they concern the text as a whole.
        auto missing = [this] (const std::string& what) { content.errors.push_back ("missing: " + what); };

        for (const char* name : {"[templates]", "[patterns]", "[presets]"})
            if (sectionsSeen.count (name) == 0)
                missing (std::string ("section ") + name);
        // Needed because categoryBaseValues falls back to "*" for a category without a template of
        // its own.
        if (content.templates.count (std::string (defaultTemplateTag)) == 0)
            missing ("the default template \"*\"");
        for (int number = 0; number < (int) numStockPatterns; ++number)
            if (patternsSeen.count (number) == 0)
                missing ("stock pattern " + std::to_string (number));
        if (content.presets.size() != factoryPresetCount)
            content.errors.push_back (std::to_string (content.presets.size()) + " presets instead of " +
                                      std::to_string (factoryPresetCount));
    }
};
} // namespace

FactoryBankContent readFactoryBankText (std::string_view text)
{
    return Reader().read (text);
}
} // namespace morvel
