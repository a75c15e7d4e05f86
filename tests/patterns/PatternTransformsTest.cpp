/*
 * Checks the pattern transforms in three ways: against written-out results for one sample, by
 * undoing them on random patterns, and by transposing far beyond the range. Patterns enter and
 * leave the first test as text, so a failure shows the steps that differ. The other two work on
 * the bytes directly.
 */
#include "patterns/PatternTransforms.h"
#include "PatternTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace morvel;

namespace
{
// No two steps are alike, so a step that lands in the wrong place shows up. Offsets 24 and -24 sit
// on the limits, and rests carry offsets, because transposing moves those as well.
const std::string sample = "3:0;0:5;5:12;1:-5;7:24;4:3;1:-24;2:1;1:1;1:2;1:3;1:4;1:5;1:6;1:7;5:8";
} // namespace

TEST (PatternTransforms, EachGivesTheExpectedPattern)
{
    using Transform = std::function<PatternBytes (const PatternBytes&)>;
    struct Case
    {
        const char* what;
        Transform transform;
        std::string expected;
    };
    const Case cases[] = {
        {"rotate left", PatternTransforms::rotateLeft,
         "0:5;5:12;1:-5;7:24;4:3;1:-24;2:1;1:1;1:2;1:3;1:4;1:5;1:6;1:7;5:8;3:0"},
        {"rotate right", PatternTransforms::rotateRight,
         "5:8;3:0;0:5;5:12;1:-5;7:24;4:3;1:-24;2:1;1:1;1:2;1:3;1:4;1:5;1:6;1:7"},
        {"reverse", PatternTransforms::reverse,
         "5:8;1:7;1:6;1:5;1:4;1:3;1:2;1:1;2:1;1:-24;4:3;7:24;1:-5;5:12;0:5;3:0"},
        {"transpose +1", [] (const PatternBytes& p) { return PatternTransforms::transpose (p, 1); },
         "3:1;0:6;5:13;1:-4;7:24;4:4;1:-23;2:2;1:2;1:3;1:4;1:5;1:6;1:7;1:8;5:9"},
        {"transpose -1", [] (const PatternBytes& p) { return PatternTransforms::transpose (p, -1); },
         "3:-1;0:4;5:11;1:-6;7:23;4:2;1:-24;2:0;1:0;1:1;1:2;1:3;1:4;1:5;1:6;5:7"},
        {"transpose +12", [] (const PatternBytes& p) { return PatternTransforms::transpose (p, 12); },
         "3:12;0:17;5:24;1:7;7:24;4:15;1:-12;2:13;1:13;1:14;1:15;1:16;1:17;1:18;1:19;5:20"},
        {"transpose -12", [] (const PatternBytes& p) { return PatternTransforms::transpose (p, -12); },
         "3:-12;0:-7;5:0;1:-17;7:12;4:-9;1:-24;2:-11;1:-11;1:-10;1:-9;1:-8;1:-7;1:-6;1:-5;5:-4"},
        {"invert accents (gated steps only)", PatternTransforms::invertAccents,
         "1:0;0:5;7:12;3:-5;5:24;4:3;3:-24;2:1;3:1;3:2;3:3;3:4;3:5;3:6;3:7;7:8"},
        {"double the first half", PatternTransforms::doubleFirstHalf,
         "3:0;0:5;5:12;1:-5;7:24;4:3;1:-24;2:1;3:0;0:5;5:12;1:-5;7:24;4:3;1:-24;2:1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (textOf (c.transform (patternFromText (sample))), c.expected) << c.what;
}

TEST (PatternTransforms, OppositesUndoEachOtherWhereNothingIsLimited)
{
    // Transposing is left out since the limit loses information: 24 up by one stays 24, and down
    // by one is then 23.
    std::mt19937 random (3);
    for (int i = 0; i < 500; ++i)
    {
        const auto p = randomPattern (random);
        EXPECT_EQ (PatternTransforms::rotateRight (PatternTransforms::rotateLeft (p)), p);
        EXPECT_EQ (PatternTransforms::reverse (PatternTransforms::reverse (p)), p);
        EXPECT_EQ (PatternTransforms::invertAccents (PatternTransforms::invertAccents (p)), p);
        // Sixteen single rotations bring each step back to where it began.
        auto rotated = p;
        for (int step = 0; step < 16; ++step)
            rotated = PatternTransforms::rotateLeft (rotated);
        EXPECT_EQ (rotated, p);
    }
}

TEST (PatternTransforms, TransposeKeepsOffsetsInRangeForAnyAmount)
{
    std::mt19937 random (4);
    // From 48 up, any amount carries the whole range to a limit: -24 + 48 = 24. The two extreme
    // integers check that the sum cannot overflow, as a plain int addition of 1 and the maximum
    // would.
    for (const int amount :
         {-1000, -49, -48, 48, 49, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
    {
        const auto moved = PatternTransforms::transpose (randomPattern (random), amount);
        for (const auto offset : moved.stepSemis)
            EXPECT_EQ (offset, amount > 0 ? 24 : -24) << amount;
    }
}
