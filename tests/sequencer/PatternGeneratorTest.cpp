// The seeded generator: a fixed table of what it makes (a change of its algorithm shows here), every
// pattern inside its scale and range, and its settings text read strictly.
#include "engine/sequencer/PatternGenerator.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace
{
// A settings text is parsed into settings, a seed and those settings give a pattern, and the
// pattern is written back as one line of text that the tests compare. That line holds the sixteen
// steps and then their chances, so a change in either shows up. The tests pin exact outputs, check
// rules over many seeds, check the scales on their own, and feed the parser text it must refuse.
std::string textOf (const GeneratedPattern& generated)
{
    AcidPattern pattern;
    pattern.store (generated.steps);
    std::string chances;
    for (const auto c : generated.chances)
        chances += (chances.empty() ? "" : ";") + std::to_string ((int) c);
    return patternToString (pattern) + " | " + chances;
}

// Parses a text that must be valid. A failure is reported with EXPECT because gtest's ASSERT
// macros cannot be used in a function that returns a value.
PatternGeneratorSettings settingsFrom (const std::string& text)
{
    PatternGeneratorSettings settings;
    EXPECT_EQ (parsePatternGeneratorSettings (text, settings), "") << text;
    return settings;
}
} // namespace

TEST (PatternGenerator, SeedsAndSettingsGiveTheseExactPatterns)
{
    // Each step reads flags:offset, and 0:0 is a rest; 7:0 in the second row is a played note at
    // offset 0. In the last row rests=3 leaves the final three steps empty, and chance=0.8 gives
    // 80 on the played steps while the rests stay at 100.
    const std::vector<std::tuple<uint64_t, std::string, std::string>> table{
        {1, "density=0.7",
         "3:8;1:12;7:2;1:2;5:0;0:0;3:2;5:7;1:8;1:8;5:12;1:12;0:0;1:7;1:3;0:0 | "
         "100;100;100;100;100;100;100;100;100;100;100;100;100;100;100;100"},
        {20260103, "density=0.7,accent=0.3,slide=0.25,scale=phrygian",
         "1:10;1:8;1:5;0:0;1:3;3:10;1:5;5:7;1:7;7:10;1:12;7:0;5:5;0:0;1:3;1:5 | "
         "100;100;100;100;100;100;100;100;100;100;100;100;100;100;100;100"},
        {0xFFFFFFFFFFFFFFFFull, "density=0.5,octave=0.5,rests=3,scale=blues,low=-12,high=12,chance=0.8",
         "1:-7;3:-9;1:-9;1:-7;0:0;0:0;0:0;0:0;0:0;0:0;5:7;0:0;3:-9;0:0;0:0;0:0 | "
         "80;80;80;80;100;100;100;100;100;100;80;100;80;100;100;100"},
    };
    for (const auto& [seed, settings, expected] : table)
        EXPECT_EQ (textOf (generatePattern (seed, settingsFrom (settings))), expected)
            << seed << " " << settings;
}

TEST (PatternGenerator, EveryPatternKeepsItsScaleRangeAndEndRests)
{
    // The texts press on the edges: a range of a single note, ranges that leave out offset 0, the
    // longest run of end rests, and densities from 0.2 to 1.
    const std::vector<std::string> settingsTexts{
        "scale=chromatic,low=-24,high=24,octave=1",
        "scale=minor,low=0,high=0",
        "scale=phrygian,low=-5,high=7,octave=0.5,density=1",
        "scale=dorian,low=3,high=20,rests=8",
        "scale=blues,low=-24,high=-13,octave=1,density=0.2",
        "scale=major-pentatonic,low=-7,high=7,slide=1,accent=1",
        "scale=minor-pentatonic,low=10,high=24,octave=0.9,rests=1",
        "scale=harmonic-minor,low=-1,high=11,density=0.9",
    };
    for (const auto& text : settingsTexts)
    {
        const auto settings = settingsFrom (text);
        for (uint64_t seed = 0; seed < 300; ++seed)
        {
            const auto generated = generatePattern (seed, settings);
            // Generating again must give the same steps, so the result may depend on nothing but
            // the seed and settings.
            EXPECT_EQ (generated.steps, generatePattern (seed, settings).steps);
            // The first step has to play even at density 0.2, so no pattern is empty.
            EXPECT_NE (generated.steps.stepFlags[0] & StepFlag::Gate, 0) << text << " seed " << seed;
            for (size_t k = 0; k < 16; ++k)
            {
                const int offset = generated.steps.stepSemis[k];
                if ((generated.steps.stepFlags[k] & StepFlag::Gate) == 0)
                {
                    // A rest stores offset 0 even where the range excludes it, as with low=3, so
                    // the scale and range checks below are skipped for rests.
                    EXPECT_EQ (offset, 0);
                    continue;
                }
                // With rests=8 only steps 0 to 7 may play.
                EXPECT_LT ((int) k, 16 - settings.endRests) << text << " seed " << seed;
                EXPECT_TRUE (offsetInScale (offset, settings.scale))
                    << text << " seed " << seed << " step " << k;
                EXPECT_GE (offset, settings.lowest) << text << " seed " << seed;
                EXPECT_LE (offset, settings.highest) << text << " seed " << seed;
            }
        }
    }
}

TEST (PatternGenerator, ScalesHoldTheirNotes)
{
    const std::vector<std::pair<PatternScale, std::vector<int>>> scales{
        {PatternScale::chromatic, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {PatternScale::minor, {0, 2, 3, 5, 7, 8, 10}},
        {PatternScale::phrygian, {0, 1, 3, 5, 7, 8, 10}},
        {PatternScale::dorian, {0, 2, 3, 5, 7, 9, 10}},
        {PatternScale::blues, {0, 3, 5, 6, 7, 10}},
        {PatternScale::majorPentatonic, {0, 2, 4, 7, 9}},
        {PatternScale::minorPentatonic, {0, 3, 5, 7, 10}},
        {PatternScale::harmonicMinor, {0, 2, 3, 5, 7, 8, 11}},
    };
    for (const auto& [scale, notes] : scales)
    {
        std::vector<int> found;
        // Offsets are asked in rising order, so the notes found can be compared directly with the
        // sorted lists above.
        for (int offset = -24; offset <= 24; ++offset)
            if (offsetInScale (offset, scale) && offset >= 0 && offset < 12)
                found.push_back (offset);
        EXPECT_EQ (found, notes);
        // Negative offsets must wrap into the octave. For blues this asks -12 + 10 = -2, which is
        // the scale's 10 one octave down, whereas a plain C++ remainder would leave -2.
        EXPECT_EQ (offsetInScale (-12 + notes.back(), scale), true);
    }
}

TEST (PatternGenerator, MalformedSettingsAreRefusedWithOneLineAndChangeNothing)
{
    // The values are set explicitly, and the same object goes through every case, so a refused
    // text that altered it would show in the comparison below.
    PatternGeneratorSettings settings = settingsFrom ("density=0.4,scale=dorian");
    const auto before = textOf (generatePattern (7, settings));
    // An empty text is refused, not read as defaults, and a trailing comma counts as an empty
    // setting. Some cases fail only after their values parse: 0.555 is a valid fraction but not a
    // whole percent, low=5 and high=4 clash only together, and 5 to 6 falls between the pentatonic
    // notes 4 and 7.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", "a generator setting is name=value: \"\""},
        {"density", "a generator setting is name=value: \"density\""},
        {"density=0.7,", "a generator setting is name=value: \"\""},
        {"density=1.5", "the generator's density is 0 to 1 (at most three decimals), not \"1.5\""},
        {"density=0.1234", "the generator's density is 0 to 1 (at most three decimals), not \"0.1234\""},
        {"density=.5", "the generator's density is 0 to 1 (at most three decimals), not \".5\""},
        {"density=0.5 ", "the generator's density is 0 to 1 (at most three decimals), not \"0.5 \""},
        {"accent=-0", "the generator's accent is 0 to 1 (at most three decimals), not \"-0\""},
        {"density=0.5,density=0.6", "the generator setting density is given twice"},
        {"chance=0.555", "the generator's chance is in whole percent (0.01 steps)"},
        {"rests=9", "the generator's rests are 0 to 8 steps, not \"9\""},
        {"low=-25", "the generator's low is -24 to 24 semitones, not \"-25\""},
        {"high=+5", "the generator's high is -24 to 24 semitones, not \"+5\""},
        {"low=5,high=4", "the generator's low lies above its high"},
        {"scale=major-pentatonic,low=5,high=6",
         "no note of the scale lies between the generator's low and high"},
        {"scale=lydian", "no scale \"lydian\" (chromatic, minor, phrygian, dorian, blues, major-pentatonic, "
                         "minor-pentatonic, harmonic-minor)"},
        {"tempo=1",
         "no generator setting \"tempo\" (density, accent, slide, octave, rests, scale, low, high, chance)"},
    };
    for (const auto& [text, message] : cases)
    {
        EXPECT_EQ (parsePatternGeneratorSettings (text, settings), message) << text;
        // A text such as density=0.5,density=0.6 starts with a valid value, yet that value must
        // not be kept once the text is refused.
        EXPECT_EQ (textOf (generatePattern (7, settings)), before) << text;
    }
}
