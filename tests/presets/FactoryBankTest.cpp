/*
 * Checks the built-in presets in two forms: as the finished bank, where each preset already
 * combines template values, overrides, loudness and a stock pattern, and as the embedded text that
 * readFactoryBankText turns into templates, presets and errors. The finished-bank tests share one
 * bank, built on first use and only read afterwards, so they can run in any order. The text tests
 * mostly edit one spot in a copy of the embedded text, read it again and compare the errors and
 * what survived. Those edits search for exact spacing, so realigning a column in the embedded text
 * means changing the search strings here as well.
 */
#include "presets/FactoryBank.h"
#include "PresetTestSupport.h"
#include "presets/FactoryBankText.h"
#include "presets/FactoryData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

using namespace morvel;

namespace
{
// The function-local static is built by the first test that asks and then handed out as a const
// reference, so references into it stay valid until the program ends.
const std::vector<Preset>& bank()
{
    static const auto factory = buildFactoryBank();
    return factory;
}

// Takes the map by value, so the caller's template is left alone. The index operator adds
// master_vol or overwrites it, whichever applies.
std::map<std::string, float> withLoudness (std::map<std::string, float> values, float loudness)
{
    values["master_vol"] = loudness;
    return values;
}
} // namespace

TEST (FactoryBank, TemplatesHoldTheirNumberOfEntries)
{
    // Tag lookup is case-sensitive: "ACID" gives 36 entries while "acid" falls back to the same 31
    // as the empty tag. FX has 31 too, because it uses the default template.
    const std::vector<std::pair<const char*, size_t>> cases{
        {"ACID", 36},  {"BASS", 25}, {"LEAD", 30}, {"PAD", 36},  {"ARP", 33}, {"PLUCK", 28},
        {"BRASS", 27}, {"FUZZ", 26}, {"FX", 31},   {"acid", 31}, {"", 31},
    };
    for (const auto& [tag, count] : cases)
        EXPECT_EQ (categoryBaseValues (tag).size(), count) << tag;
}

TEST (FactoryBank, BankLayoutByCategory)
{
    // Stops the test on a wrong size, since the loops below index up to 99 without a bounds check.
    ASSERT_EQ (bank().size(), 100u);
    // First and last index are both inclusive, and the ranges join without gaps: 14 + 16 + 16 + 10
    // + 16 + 8 + 8 + 6 + 6 = 100. Moving a preset across a border means changing two rows.
    const std::vector<std::tuple<const char*, int, int>> ranges{
        {"ACID", 0, 13},   {"BASS", 14, 29},  {"LEAD", 30, 45}, {"PAD", 46, 55}, {"ARP", 56, 71},
        {"PLUCK", 72, 79}, {"BRASS", 80, 87}, {"FUZZ", 88, 93}, {"FX", 94, 99},
    };
    for (const auto& [tag, first, last] : ranges)
        for (int i = first; i <= last; ++i)
            EXPECT_EQ (bank()[(size_t) i].category, tag) << i;

    // A set drops duplicates, so its size reaches 100 only if no two presets share a name.
    std::set<juce::String> names;
    for (const auto& preset : bank())
        names.insert (preset.name);
    EXPECT_EQ (names.size(), 100u);
}

TEST (FactoryBank, FirstPresetIsTheAcidTemplateWithItsLoudnessAndPattern)
{
    const auto& preset = bank()[0];
    EXPECT_EQ (preset.name, "ACID LEAD");
    // Compares whole maps, so one additional, absent or changed value fails. It holds only while
    // this preset has no overrides beyond its loudness.
    EXPECT_EQ (preset.values, withLoudness (categoryBaseValues ("ACID"), 0.247f));
    EXPECT_EQ (patternText (preset.pattern), stockPattern0Text);
}

TEST (FactoryBank, NoiseSweepIsTheDefaultTemplateWithPatternFive)
{
    const auto& preset = bank()[94];
    EXPECT_EQ (preset.name, "NOISE SWEEP");
    EXPECT_EQ (preset.category, "FX");
    // Passing an unknown tag asks for the default template directly, which shows that FX presets
    // get exactly those values.
    EXPECT_EQ (preset.values, withLoudness (categoryBaseValues ("no such tag"), 0.404f));
    EXPECT_EQ (patternText (preset.pattern), stockPattern5Text);
}

TEST (FactoryBank, StockPatternsAndTheirExceptions)
{
    // Listed numbers of the ACID presets, then the four other presets that name a pattern.
    const std::map<int, int> listed{
        {0, 0}, {1, 1},  {2, 2},  {3, 3},  {4, 4},  {5, 0},  {6, 1},  {7, 4},  {8, 2},
        {9, 3}, {10, 0}, {11, 1}, {12, 4}, {13, 8}, {62, 7}, {67, 1}, {71, 6},
    };
    for (int i = 0; i < 100; ++i)
    {
        const auto found = listed.find (i);
        // Any index not in the table is expected to carry pattern 5, so a preset given another
        // pattern needs a row above. Preset 94, for example, is not listed and must have pattern
        // 5.
        const int expected = found != listed.end() ? found->second : 5;
        EXPECT_EQ (bank()[(size_t) i].pattern, stockPattern (expected)) << i;
    }

    // Pins the literal text of two patterns. The loop above compares against stockPattern itself
    // and would not notice if the pattern data changed.
    EXPECT_EQ (patternText (stockPattern (8)),
               "3:0;0:0;0:0;3:0;0:0;0:0;3:0;0:0;0:0;0:0;3:0;0:0;3:0;0:0;0:0;0:0");
    EXPECT_EQ (patternText (stockPattern (4)),
               "3:0;1:3;5:5;2:0;1:7;5:10;3:0;0:12;5:15;3:0;1:12;4:10;3:0;1:7;5:5;2:0");
    // Numbers on either side of 0 to 8 fall back to pattern 0 here, whereas the text reader
    // refuses a pattern number such as 9 with an error.
    for (int outside : {9, -1, 1000})
        EXPECT_EQ (stockPattern (outside), stockPattern (0)) << outside;
}

TEST (FactoryBank, EveryPresetSetsItsLoudnessAndLeavesTheUnnamedParametersOut)
{
    for (size_t i = 0; i < bank().size(); ++i)
    {
        const auto& values = bank()[i].values;
        // Must come before at(), which throws when the key is absent; the assertion reports the
        // preset index instead.
        ASSERT_EQ (values.count ("master_vol"), 1u) << i;
        // Exact float equality is intended: the loudness is copied, not calculated, so no rounding
        // may appear.
        EXPECT_EQ (values.at ("master_vol"), factoryLoudness[i]) << i;
        // No preset may name these IDs, neither through its template nor through an override.
        // Adding one to a template would fail here for the presets built on it.
        for (const char* unnamed : {"vel_sens", "filter_mode", "osc3_fine", "arp_swing", "arp_latch",
                                    "arp_sync", "fx_dly_time", "fx_rev_damp"})
            EXPECT_EQ (values.count (unnamed), 0u) << i << " " << unnamed;
    }
}

TEST (FactoryBank, EveryValueNamesAParameterAndLiesInItsRange)
{
    // The one value outside its range is intended: it is limited when applied.
    for (size_t i = 0; i < bank().size(); ++i)
        for (const auto& [id, value] : bank()[i].values)
        {
            const auto* spec = findParamSpec (id.c_str());
            // An unknown ID yields a null spec, so the test has to stop before the range check
            // reads min and max.
            ASSERT_NE (spec, nullptr) << i << " " << id;
            // Index 76 is a PLUCK preset. The exact value is pinned so that the exception covers
            // this single entry and cannot hide another one.
            if (i == 76 && id == "osc3_semi")
                EXPECT_EQ (value, 28.0f);
            else
                EXPECT_TRUE (value >= spec->min && value <= spec->max) << i << " " << id << " " << value;
        }
}

TEST (FactoryBank, OverridesReplaceAndExtendTheTemplate)
{
    const auto& tubeSub = bank()[15].values;
    EXPECT_EQ (tubeSub.at ("fx_rev_on"), 0.0f); // from the BASS template
    EXPECT_EQ (tubeSub.at ("sub_level"), 0.9f); // override replaces 0.7
    EXPECT_EQ (tubeSub.at ("osc1_wave"), 3.0f);

    const auto& vintageMono = bank()[43].values;
    EXPECT_EQ (vintageMono.at ("fx_dly_on"), 0.0f); // switches the LEAD delay off
    EXPECT_EQ (vintageMono.at ("uni_detune"), 0.0f);

    const auto& reese = bank()[17].values; // adds osc3 and LFO entries the BASS template lacks
    EXPECT_EQ (reese.at ("osc3_wave"), 0.0f);
    EXPECT_EQ (reese.at ("lfo1_depth"), 0.25f);
    // Overrides that only replace a template value leave the size alone, so the sum counts
    // additions: 25 + 7 + 1 = 33.
    EXPECT_EQ (reese.size(), categoryBaseValues ("BASS").size() + 7 + 1); // seven new IDs and master_vol
}

namespace
{
// Copies the bytes with memcpy, which is well defined where a pointer cast would break the
// aliasing rules. Comparing bits is stricter than ==, which treats 0.0 and -0.0 as equal.
uint32_t bitsOf (float value)
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

std::string embeddedText()
{
    return std::string (embeddedFactoryBankText());
}

/** The embedded text with its first occurrence of from replaced; line is where the change lands. */
std::string withReplaced (const std::string& from, const std::string& to, int& line)
{
    auto text = embeddedText();
    const auto at = text.find (from);
    // An empty result tells the caller that the search text no longer occurs; line then keeps its
    // old value.
    if (at == std::string::npos)
        return {};
    line = 1 + (int) std::count (text.begin(), text.begin() + (std::ptrdiff_t) at, '\n');
    return text.replace (at, from.size(), to);
}

// Comparing the joined text with an empty string, rather than checking empty(), makes a failing
// test print every error.
std::string joined (const std::vector<std::string>& errors)
{
    std::string all;
    for (const auto& error : errors)
        all += error + "\n";
    return all;
}
} // namespace

TEST (FactoryBankText, TheEmbeddedBankReadsCompletelyWithEveryFieldOfEveryRecord)
{
    EXPECT_EQ (joined (factoryDataErrors()), "");

    const auto read = readFactoryBankText (embeddedFactoryBankText());
    EXPECT_EQ (joined (read.errors), "");
    ASSERT_EQ (read.presets.size(), 100u);
    for (size_t i = 0; i < read.presets.size(); ++i)
    {
        const auto& entry = read.presets[i];
        EXPECT_TRUE (entry.name.isNotEmpty() && entry.category.isNotEmpty()) << i;
        EXPECT_TRUE (entry.patternNumber >= -1 && entry.patternNumber <= 8) << i;
        EXPECT_TRUE (std::isfinite (entry.loudness) && entry.loudness > 0.0f) << i;
        for (const auto& [id, value] : entry.overrides)
            EXPECT_NE (findParamSpec (id.c_str()), nullptr) << i << " " << id;
    }

    // The sets must match exactly, so both a lost and an additional template column fail. FX is
    // absent because its presets use the default template, held under "*".
    const std::set<std::string> tags{"ACID", "BASS", "LEAD", "PAD", "ARP", "PLUCK", "BRASS", "FUZZ", "*"};
    std::set<std::string> readTags;
    for (const auto& [tag, values] : read.templates)
    {
        readTags.insert (tag);
        for (const auto& [id, value] : values)
            EXPECT_NE (findParamSpec (id.c_str()), nullptr) << tag << " " << id;
    }
    EXPECT_EQ (readTags, tags);
}

TEST (FactoryBankText, RefusesEachMalformedRecordAndReadsTheRest)
{
    struct Case
    {
        const char* from;
        const char* to;
        // Only a part of the first error's wording, so messages can be reworded around it.
        const char* error;
        size_t presets; ///< what remains read
    };
    // Each row breaks one record in one way. Several would pass a lenient number parser: "0.247x"
    // starts with a valid number, 0x17c is 380 in hexadecimal, and 1e39 exceeds the largest float,
    // about 3.4e38. Removing one "0:0;" leaves fifteen steps instead of sixteen. Renaming
    // [presets] leaves 0 presets, because the records after it no longer belong to a presets
    // section.
    const std::vector<Case> cases{
        // Presets: the broken record is left out, the other 99 are read.
        {"ACID LEAD        | ACID     | 0       | 0.247    |", "ACID LEAD | ACID | 0 | 0.247",
         "a preset needs name", 99},
        {"ACID LEAD        | ACID     | 0       | 0.247    |", "ACID LEAD | ACID | 0 | 0.247 | | x",
         "a preset needs name", 99},
        {"ACID LEAD        |", "                 |", "needs a name", 99},
        {"| 0       | 0.247 ", "| 9 | 0.247 ", "pattern \"9\"", 99},
        {"| 0       | 0.247 ", "| -1 | 0.247 ", "pattern \"-1\"", 99},
        {"| 0       | 0.247 ", "| one | 0.247 ", "pattern \"one\"", 99},
        {"| 0       | 0.247 ", "| | 0.247 ", "pattern \"\"", 99},
        {"0.247    |", "0.247x |", "loudness \"0.247x\"", 99},
        {"0.247    |", "0,247 |", "loudness", 99},
        {"0.247    |", "0 |", "loudness \"0\"", 99},
        {"0.247    |", "-0.247 |", "loudness", 99},
        {"0.247    |", "nan |", "loudness", 99},
        {"0.247    |", "inf |", "loudness", 99},
        {"0.247    |", "1e39 |", "loudness", 99},
        {"0.247    |", " |", "loudness", 99},
        {"cutoff 380,", "cutoff,", "override \"cutoff\"", 99},
        {"cutoff 380,", "cutoff 380 Hz,", "override \"cutoff 380 Hz\"", 99},
        {"cutoff 380,", "Cutoff 380,", "override \"Cutoff 380\"", 99},
        {"cutoff 380,", "cutoff 380,,", "override \"\"", 99},
        {"cutoff 380,", "cutoff 0x17c,", "override", 99},
        // Templates: the broken row is left out of every template.
        {"parameter     | ACID", "param | ACID", "must begin with", 100},
        {"| ACID  | BASS |", "| ACID  | ACID |", "repeated category tag", 100},
        {"osc1_oct      |       | -1   |       |      |      |       |       |      |", "osc1_oct | | -1",
         "needs a parameter ID and 9 cells", 100},
        {"osc1_oct      |", "osc1_wave     |", "repeated parameter ID \"osc1_wave\"", 100},
        {"osc1_oct      |", "Osc1 Oct      |", "bad or repeated parameter ID", 100},
        {"| 0.9   | 0.9  |", "| 0.9   | O.9  |", "\"O.9\" is not a number", 100},
        // Stock patterns: refused rather than masked or limited.
        {"8 | 3:0;", "8 | 9:0;", "pattern 8 is not sixteen", 100},
        {"8 | 3:0;", "8 | 3:30;", "pattern 8 is not sixteen", 100},
        {"8 | 3:0;", "8 | 3:+0;", "pattern 8 is not sixteen", 100},
        {"8 | 3:0;0:0;", "8 | 0:0;", "pattern 8 is not sixteen", 100},
        {"8 | 3:0;", "8 | 3:0 ;", "pattern 8 is not sixteen", 100},
        {"8 | 3:0;", "9 | 3:0;", "pattern number 9", 100},
        {"8 | 3:0;", "7 | 3:0;", "given twice", 100},
        {"8 | 3:0;", "8 3:0;", "needs its number and its steps", 100},
        // Sections.
        {"[patterns]", "[pattern]", "unknown section [pattern]", 100},
        {"[presets]", "[templates]", "section [templates] given twice", 0},
        {"# The factory bank", "stray | line\n#", "line 1: a record outside a known section", 100},
    };

    for (const auto& c : cases)
    {
        int line = 0;
        const auto text = withReplaced (c.from, c.to, line);
        // Catches a search string that no longer matches the embedded text; otherwise the case
        // would test an empty bank instead of the intended damage.
        ASSERT_FALSE (text.empty()) << c.from;
        const auto read = readFactoryBankText (text);

        ASSERT_FALSE (read.errors.empty()) << c.to;
        // Only the first error is checked, since one broken record can cause later ones, such as
        // the wrong preset count.
        const auto& first = read.errors.front();
        EXPECT_EQ (first.rfind ("line " + std::to_string (line) + ": ", 0), 0u) << first;
        EXPECT_NE (first.find (c.error), std::string::npos) << first;
        EXPECT_EQ (read.presets.size(), c.presets) << c.to;
    }
}

TEST (FactoryBankText, ABrokenRecordLeavesItsNeighboursIntact)
{
    int line = 0;
    const auto read =
        readFactoryBankText (withReplaced ("cutoff 380, resonance 0.88", "cutoff 380, bad", line));
    // A dropped preset leaves no gap: those after it move up by one, so the last of the 99 is at
    // index 98.
    ASSERT_EQ (read.presets.size(), 99u);
    EXPECT_EQ (read.presets[0].name, "ACID LEAD");
    EXPECT_EQ (read.presets[1].name, "RESO ACID");
    EXPECT_EQ (read.presets[98].name, "ALARM");
    // The count error comes last, after the errors of the individual records.
    EXPECT_EQ (read.errors.back(), "99 presets instead of 100");

    // One bad cell removes the whole row, so osc1_level disappears from ACID and PLUCK alike, and
    // ACID shrinks from 36 entries to 35.
    const auto withoutRow = readFactoryBankText (withReplaced ("| 0.9   | 0.9  |", "| 0.9   | 0,9  |", line));
    EXPECT_EQ (withoutRow.templates.at ("ACID").count ("osc1_level"), 0u);
    EXPECT_EQ (withoutRow.templates.at ("ACID").size(), 35u);
    EXPECT_EQ (withoutRow.templates.at ("PLUCK").count ("osc1_level"), 0u);
}

TEST (FactoryBankText, TextsWithoutABankAreRefusedWithoutHarm)
{
    // The entry with a leading zero byte passes its length explicitly, because construction from a
    // plain C string would stop at that byte and give an empty text. The length must not exceed
    // the literal.
    const std::vector<std::pair<std::string, const char*>> cases{
        {"", "missing: section [templates]"},
        {"\n\n# only comments\n", "missing: section [templates]"},
        {std::string ("\0\xff\xfe|\n[presets]\n\xff\xfe | ACID | 0 | 0.2 |\n", 31),
         "line 1: a record outside"},
        {"[templates]\n[patterns]\n[presets]\n", "missing: the default template"},
        {"[presets]\nA | B | 0 | 0.5 | x 1\n[presets]\n", "line 3: section [presets] given twice"},
    };
    for (const auto& [text, error] : cases)
    {
        const auto read = readFactoryBankText (text);
        EXPECT_NE (joined (read.errors).find (error), std::string::npos) << joined (read.errors);
        // Besides its specific error, each of these texts must also report the wrong preset count.
        EXPECT_NE (joined (read.errors).find ("presets instead of 100"), std::string::npos);
    }

    // The bytes FF FE are not valid UTF-8, so the name counts as missing and the record is
    // refused.
    const auto invalidName = readFactoryBankText ("[presets]\n\xff\xfe | ACID | 0 | 0.2 |\n");
    EXPECT_TRUE (invalidName.presets.empty());
    EXPECT_EQ (invalidName.errors.front(), "line 2: a preset needs a name and a category");
}

TEST (FactoryBankText, WindowsLineEndingsAndRepeatedIdsReadAsTheFormatSays)
{
    auto crlf = embeddedText();
    // After the insertion the newline sits at at + 1, so the search resumes at at + 2. Resuming
    // any earlier would find the same newline again and never end.
    for (size_t at = crlf.find ('\n'); at != std::string::npos; at = crlf.find ('\n', at + 2))
        crlf.insert (at, "\r");
    const auto plain = readFactoryBankText (embeddedFactoryBankText());
    const auto windows = readFactoryBankText (crlf);
    EXPECT_EQ (joined (windows.errors), "");
    EXPECT_EQ (windows.templates, plain.templates);
    ASSERT_EQ (windows.presets.size(), plain.presets.size());
    for (size_t i = 0; i < plain.presets.size(); ++i)
    {
        EXPECT_EQ (windows.presets[i].name, plain.presets[i].name) << i;
        EXPECT_EQ (windows.presets[i].overrides, plain.presets[i].overrides) << i;
        EXPECT_EQ (bitsOf (windows.presets[i].loudness), bitsOf (plain.presets[i].loudness)) << i;
    }

    int line = 0;
    // A repeated ID within one preset is no error, unlike a repeated row in the templates: cutoff
    // stays 380 and 999 is ignored.
    const auto repeated = readFactoryBankText (
        withReplaced ("cutoff 380, resonance 0.88", "cutoff 380, cutoff 999, resonance 0.88", line));
    EXPECT_EQ (joined (repeated.errors), "");
    EXPECT_EQ (repeated.presets[1].overrides, plain.presets[1].overrides); // the first pair counts
}
