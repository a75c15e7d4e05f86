/*
 * Checks the path from the text of a scale file and a keyboard mapping file to one frequency per
 * key, without rendering sound. The first test looks at the parsed scale alone; the others hand
 * both texts to noteFrequenciesFromFiles and look at its table, its ok flag or its message. An
 * empty mapping text stands for no mapping, while an empty scale text is an error. Expected
 * pitches are worked out from ratios and equal steps, then compared in cents so that one tolerance
 * suits low and high keys alike.
 */
#include "TuningFixtures.h"
#include "engine/SynthEngine.h"
#include "engine/tuning/NoteTuning.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace morvel;

using namespace tuning_fixtures;

namespace
{
// Signed distance, 1200 to the octave and positive when hz is the higher one. A frequency of 0
// gives minus infinity, so silent keys are compared with 0.0f directly instead.
double centsBetween (double hz, double reference)
{
    return 1200.0 * std::log2 (hz / reference);
}

// Nine equal semitones below 440 Hz, that is 440 * 2^(-9/12).
constexpr double middleC = 261.6255653005986;
} // namespace

TEST (TuningFiles, ScaleDegreesFromCentsAndRatios)
{
    const auto result = parseScalaScale (justDiatonic7);
    ASSERT_TRUE (result.ok) << result.message;
    EXPECT_EQ (result.scale.description, "Just major, seven notes");
    ASSERT_EQ (result.scale.size(), 7);
    // The list starts at the first degree above the unison, so index 0 is 9/8 and the last of the
    // seven entries is the period.
    EXPECT_NEAR (result.scale.cents[0], 1200.0 * std::log2 (9.0 / 8.0), 1e-9);
    EXPECT_NEAR (result.scale.periodCents(), 1200.0, 1e-9);
    // Degrees beyond the period repeat it, below it as well.
    EXPECT_NEAR (result.scale.degreeCents (9), 1200.0 + 1200.0 * std::log2 (5.0 / 4.0), 1e-9);
    // Degree 9 is 7 + 2, one period plus the 5/4 of degree 2. Degree -1 is -7 + 6, one period down
    // plus the 15/8 of degree 6, about -111.7 cents; a plain truncating division would pick the
    // wrong period here.
    EXPECT_NEAR (result.scale.degreeCents (-1), -1200.0 + 1200.0 * std::log2 (15.0 / 8.0), 1e-9);

    const auto equal = parseScalaScale (twelveEqual);
    ASSERT_TRUE (equal.ok) << equal.message;
    EXPECT_NEAR (equal.scale.cents[1], 200.0, 1e-12); // "200." is cents too
}

TEST (TuningFiles, WithoutAMappingKeySixtyIsDegreeZeroAtMiddleC)
{
    struct Case
    {
        const char* name;
        std::string scl;
        int key;
        double expectedHz;
    };
    // The key's distance from 60 is split into whole periods and a remaining degree. Key 127 is 67
    // keys up, 5 * 12 + 7, hence five octaves (32) times the fifth (1.5). Key 59 is -12 + 11,
    // hence 15/8 halved to 15/16. In 19-TET the octave is reached only at key 79.
    const Case cases[] = {
        {"12-TET middle C", twelveEqual, 60, middleC},
        {"12-TET A", twelveEqual, 69, 440.0},
        {"12-TET lowest key", twelveEqual, 0, 440.0 * std::exp2 (-69.0 / 12.0)},
        {"19-TET one degree up", nineteenEqual(), 61, middleC * std::exp2 (1.0 / 19.0)},
        {"19-TET a period up", nineteenEqual(), 79, middleC * 2.0},
        {"19-TET one degree down", nineteenEqual(), 59, middleC * std::exp2 (-1.0 / 19.0)},
        {"just fifth", justMajor12, 67, middleC * 1.5},
        {"just seventh below", justMajor12, 59, middleC * 15.0 / 16.0},
        {"just top key", justMajor12, 127, middleC * 32.0 * 1.5},
    };
    for (const auto& c : cases)
    {
        const auto tuning = noteFrequenciesFromFiles (c.scl, "");
        ASSERT_TRUE (tuning.ok) << c.name << ": " << tuning.message;
        EXPECT_NEAR (centsBetween (tuning.hz[(size_t) c.key], c.expectedHz), 0.0, 0.001) << c.name;
    }
    // The 12-TET file lands on the engine's own 12-TET pitches.
    const auto equal = noteFrequenciesFromFiles (twelveEqual, "");
    for (int key = 0; key < 128; ++key)
        EXPECT_NEAR (centsBetween (equal.hz[(size_t) key], noteFrequency (key)), 0.0, 0.001) << key;
}

TEST (TuningFiles, AMappingThatSkipsKeys)
{
    const auto tuning = noteFrequenciesFromFiles (justDiatonic7, whiteKeysMapping);
    ASSERT_TRUE (tuning.ok) << tuning.message;
    // The reference is A at 440 Hz and A is 5/3 of C, which puts C at 264 Hz.
    const double c = 440.0 * 3.0 / 5.0;
    const struct
    {
        int key;
        double hz;
    } keys[] = {
        {69, 440.0},        {60, c},       {62, c * 9.0 / 8.0}, {64, c * 5.0 / 4.0},  {65, c * 4.0 / 3.0},
        {71, c * 15 / 8.0}, {72, c * 2.0}, {48, c / 2.0},       {59, c * 15.0 / 16.0}};
    for (const auto& k : keys)
        EXPECT_NEAR (centsBetween (tuning.hz[(size_t) k.key], k.hz), 0.0, 0.001) << "key " << k.key;
    // Skipped keys hold exactly zero, not a nearby pitch. Keys 49 and 121 lie in other octaves
    // than the rest, showing that the gaps repeat with the mapping in both directions.
    for (const int silent : {61, 63, 66, 68, 70, 49, 121})
        EXPECT_EQ (tuning.hz[(size_t) silent], 0.0f) << "key " << silent;
}

TEST (TuningFiles, KeysOutsideTheMappedRangeKeepTwelveToneEqual)
{
    // Size 0 lists no entries, so keys follow the degrees one by one; the range runs from key 48
    // to 72 and key 60 is the reference. Keys 47 and 73 are the first ones outside and keep their
    // usual pitch, unlike skipped keys, which are silent. Key 72 is still inside, 12 steps of 19
    // above middle C.
    const std::string kbm = "0\n48\n72\n60\n60\n261.6255653\n12\n";
    const auto tuning = noteFrequenciesFromFiles (nineteenEqual(), kbm);
    ASSERT_TRUE (tuning.ok) << tuning.message;
    EXPECT_EQ (tuning.hz[47], noteFrequency (47));
    EXPECT_EQ (tuning.hz[73], noteFrequency (73));
    EXPECT_NEAR (centsBetween (tuning.hz[72], middleC * std::exp2 (12.0 / 19.0)), 0.0, 0.001);
}

TEST (TuningFiles, MalformedFilesAreRefusedWithOneLine)
{
    struct Case
    {
        const char* name;
        std::string scl;
        std::string kbm;
        const char* expected; ///< start of the message
    };
    const Case cases[] = {
        {"empty", "", "", "Scale: The scale has no note count"},
        {"count not a number", "name\ntwelve\n100.0\n", "", "Scale: Line 2: the note count is not"},
        {"negative count", "name\n-3\n100.0\n", "", "Scale: Line 2: the note count is not"},
        {"zero notes", "name\n0\n", "", "Scale: The scale has no notes"},
        {"fewer pitches than the count", "name\n3\n100.0\n200.0\n", "",
         "Scale: The scale announces 3 notes but holds 2"},
        {"more pitches than the count", "name\n1\n100.0\n200.0\n", "", "Scale: Line 4: more pitches"},
        {"zero ratio", "name\n2\n0/1\n2/1\n", "", "Scale: Line 3: a ratio must be above zero"},
        {"negative ratio", "name\n2\n-3/2\n2/1\n", "", "Scale: Line 3: a ratio must be above zero"},
        {"zero denominator", "name\n2\n3/0\n2/1\n", "", "Scale: Line 3: a ratio must be above zero"},
        {"cents not a number", "name\n2\n1x0.5\n2/1\n", "", "Scale: Line 3: \"1x0.5\" is not a number"},
        {"cents nan", "name\n2\nnan.0\n2/1\n", "", "Scale: Line 3: \"nan.0\" is not a number"},
        {"cents with an exponent", "name\n1\n1.2e3\n", "", "Scale: Line 3: \"1.2e3\" is not a number"},
        {"cents with two points", "name\n1\n1.2.3\n", "", "Scale: Line 3: \"1.2.3\" is not a number"},
        {"long digit run", "name\n1\n" + std::string (400, '9') + ".0\n", "", "Scale: Line 3: \"99"},
        {"cents beyond range", "name\n1\n200000.0\n", "", "Scale: Line 3: the pitch is out of range"},
        {"too many notes", "name\n5000\n", "", "Scale: Too many notes"},
        {"not text", std::string ("name\n1\n2/1\n\0\x01", 12), "", "Scale: The file is not text"},
        {"invalid UTF-8", "n\xff\xfe\n1\n2/1\n", "", "Scale: The file is not text"},
        {"too large", std::string (300 * 1024, 'a'), "", "Scale: The file is too large"},
        {"mapping header short", twelveEqual, "12\n0\n127\n",
         "Keyboard mapping: The keyboard mapping is missing"},
        {"mapping key out of range", twelveEqual, "0\n0\n200\n60\n69\n440.0\n12\n",
         "Keyboard mapping: Line 3: the last key"},
        {"mapping frequency zero", twelveEqual, "0\n0\n127\n60\n69\n0.0\n12\n",
         "Keyboard mapping: Line 6: the reference frequency"},
        {"mapping frequency text", twelveEqual, "0\n0\n127\n60\n69\nA440\n12\n",
         "Keyboard mapping: Line 6: the reference frequency"},
        {"mapping entries beyond size", twelveEqual, "1\n0\n127\n60\n60\n440.0\n12\n0\n1\n",
         "Keyboard mapping: Line 9: more entries"},
        {"mapping entry not a degree", twelveEqual, "1\n0\n127\n60\n60\n440.0\n12\n-2\n",
         "Keyboard mapping: Line 8: \"-2\" is not"},
        {"mapping first above last", twelveEqual, "0\n90\n10\n60\n60\n440.0\n12\n",
         "Keyboard mapping: The first key lies above"},
        {"reference key unmapped", twelveEqual, "2\n0\n127\n60\n61\n440.0\n12\n0\nx\n",
         "Keyboard mapping: The reference key is not mapped"},
        {"mapping not text", twelveEqual, std::string ("0\n\0", 3), "Keyboard mapping: The file is not text"},
    };
    for (const auto& c : cases)
    {
        const auto result = noteFrequenciesFromFiles (c.scl, c.kbm);
        EXPECT_FALSE (result.ok) << c.name;
        // rfind with position 0 can match only at the very start, so this is a prefix test; the
        // prefix also tells which of the two files was blamed.
        EXPECT_EQ (result.message.rfind (c.expected, 0), 0u) << c.name << ": " << result.message;
        EXPECT_EQ (result.message.find ('\n'), std::string::npos) << c.name;
    }
}

TEST (TuningFiles, UnusualButValidFilesAreRead)
{
    struct Case
    {
        const char* name;
        std::string scl;
        std::string kbm;
    };
    // Counterparts to the refused files: blank lines after the last pitch are not extra pitches,
    // an empty first line still counts as the description, and text after a pitch is ignored. A
    // mapping may list fewer entries than its size, here 1 of 12, whereas more entries than the
    // size are an error.
    const Case cases[] = {
        {"empty description, trailing blank lines", "\n1\n2/1\n\n\n", ""},
        {"negative cents", "name\n2\n-50.0\n1200.0\n", ""},
        {"many decimals", "name\n2\n63.157894736842105263157\n1200.000000000000000000001\n", ""},
        {"comment after the pitch", "name\n1\n2/1 octave ! the period\n", ""},
        {"mapping with unmapped keys left out at the end", justDiatonic7,
         "12\n0\n127\n60\n60\n261.6\n7\n0\n"},
        {"mapping with octave degree 0", justDiatonic7, "7\n0\n127\n60\n60\n261.6\n0\n0\n1\n2\n3\n4\n5\n6\n"},
    };
    for (const auto& c : cases)
    {
        const auto result = noteFrequenciesFromFiles (c.scl, c.kbm);
        // Only acceptance is checked for these files, not the resulting pitches.
        EXPECT_TRUE (result.ok) << c.name << ": " << result.message;
    }
}
