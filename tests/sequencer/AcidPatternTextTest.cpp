/*
 * Checks the text form of an acid pattern in both directions: sixteen "flags:offset" items joined
 * by semicolons. patternToString must write one exact spelling, while patternFromString accepts
 * looser input, masks flags to three bits and limits offsets to -24..24. The helpers build texts
 * that differ from the zero pattern in one place, so a case fails for its own reason only. Tests
 * of reading mostly fill the target with marker() first, which shows whether a parse replaced the
 * whole pattern or, after a refusal, left it untouched.
 */
#include "engine/sequencer/AcidPattern.h"

#include <gtest/gtest.h>

#include <string>

using namespace morvel;

namespace
{
// Sixteen items of three characters and fifteen separators make 63 characters, and item i starts
// at 4 * i. The substr calls in the tests below count on this layout.
std::string zeroText()
{
    std::string text;
    for (int i = 0; i < 16; ++i)
        text += i == 0 ? "0:0" : ";0:0";
    return text;
}

/** Fifteen "0:0" items after a chosen first item. */
std::string withFirstItem (const std::string& first)
{
    std::string text = first;
    for (int i = 1; i < 16; ++i)
        text += ";0:0";
    return text;
}

// The offsets run from -20 to 25 in steps of 3 and skip 0, so a step that a parse of zeros fails
// to overwrite still shows.
PatternBytes marker()
{
    PatternBytes bytes;
    for (size_t i = 0; i < 16; ++i)
    {
        bytes.stepFlags[i] = (uint8_t) ((i * 3) % 8);
        bytes.stepSemis[i] = (int8_t) ((int) i * 3 - 20);
    }
    return bytes;
}
} // namespace

TEST (AcidPatternText, ZeroPatternIsSixteenItemsInSixtyThreeCharacters)
{
    AcidPattern pattern;
    EXPECT_EQ (patternToString (pattern), zeroText());
    EXPECT_EQ (patternToString (pattern).size(), 63u);
}

TEST (AcidPatternText, WritesFlagsUnsignedAndOffsetsSignedWithoutPlus)
{
    // Steps that are not set here must come out as "0:0", so the test also relies on PatternBytes
    // starting at zero.
    PatternBytes bytes;
    bytes.stepFlags[0] = 3;
    bytes.stepFlags[2] = 5;
    bytes.stepSemis[2] = 12;
    bytes.stepFlags[3] = 1;
    bytes.stepSemis[3] = -5;
    bytes.stepFlags[15] = 7;
    bytes.stepSemis[15] = -24;
    AcidPattern pattern;
    pattern.store (bytes);
    EXPECT_EQ (patternToString (pattern),
               "3:0;0:0;5:12;1:-5;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;0:0;7:-24");
}

TEST (AcidPatternText, RoundTripIsExactForEveryFlagAndOffset)
{
    // Every flag value meets every offset across the steps of a few patterns.
    for (int first = -24; first <= 24; ++first)
    {
        PatternBytes bytes;
        for (size_t i = 0; i < 16; ++i)
        {
            // Adding 24 keeps the left side of % from going negative. With first = -24 and i = 15
            // the flags are 15 % 8 = 7 and the offset is 105 % 49 - 24 = -17.
            bytes.stepFlags[i] = (uint8_t) ((first + 24 + (int) i) % 8);
            bytes.stepSemis[i] = (int8_t) (((first + 24 + (int) i * 7) % 49) - 24);
        }
        AcidPattern source;
        source.store (bytes);
        AcidPattern copy;
        ASSERT_TRUE (patternFromString (copy, patternToString (source)));
        EXPECT_EQ (copy.load(), bytes);
        EXPECT_EQ (patternToString (copy), patternToString (source));
    }

    // Zeros must be written like other values: reading the zero text into a filled pattern has to
    // clear it.
    AcidPattern fromZero;
    fromZero.store (marker());
    ASSERT_TRUE (patternFromString (fromZero, zeroText()));
    EXPECT_EQ (patternToString (fromZero), zeroText());
}

struct AcceptedText
{
    const char* name;
    std::string text;
    uint8_t firstFlag;
    int8_t firstOffset;
};

TEST (AcidPatternText, AcceptedTextsStoreTheMaskedAndLimitedValues)
{
    // Masking keeps the low three bits, so 9 becomes 1, 8 becomes 0 and -1 becomes 7. Offsets are
    // clamped instead of wrapped, even for digits far beyond 32 bits. After the sixteenth item the
    // text is not checked at all.
    const AcceptedText cases[] = {
        {"plain", withFirstItem ("5:12"), 5, 12},
        {"flags masked to three bits", withFirstItem ("9:30"), 1, 24},
        {"offset limited below", withFirstItem ("2:-99"), 2, -24},
        {"text after the numbers ignored", withFirstItem ("1:5x"), 1, 5},
        {"white space before each number", withFirstItem (" \t3: -7"), 3, -7},
        {"explicit plus signs", withFirstItem ("+6:+4"), 6, 4},
        {"negative flag masked", withFirstItem ("-1:0"), 7, 0},
        {"huge numbers limited", withFirstItem ("8:99999999999"), 0, 24},
        {"huge negative offset limited", withFirstItem ("4:-99999999999"), 4, -24},
        {"trailing separator", withFirstItem ("3:3") + ";", 3, 3},
        {"seventeenth item ignored", withFirstItem ("3:3") + ";7:7", 3, 3},
        {"malformed seventeenth item ignored", withFirstItem ("3:3") + ";junk", 3, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AcidPattern pattern;
        pattern.store (marker());
        ASSERT_TRUE (patternFromString (pattern, c.text));
        const auto bytes = pattern.load();
        EXPECT_EQ (bytes.stepFlags[0], c.firstFlag);
        EXPECT_EQ (bytes.stepSemis[0], c.firstOffset);
        for (size_t i = 1; i < 16; ++i)
        {
            EXPECT_EQ (bytes.stepFlags[i], 0);
            EXPECT_EQ (bytes.stepSemis[i], 0);
        }
    }
}

TEST (AcidPatternText, SixteenthItemIsRead)
{
    AcidPattern pattern;
    // The first 60 characters are fifteen items with their final separator, so the appended item
    // is step 15.
    ASSERT_TRUE (patternFromString (pattern, zeroText().substr (0, 60) + "6:-3"));
    EXPECT_EQ (pattern.load().stepFlags[15], 6);
    EXPECT_EQ (pattern.load().stepSemis[15], -3);
}

TEST (AcidPatternText, MalformedTextIsRefusedAndChangesNothing)
{
    // 59 characters end just before the fifteenth separator: 15 * 3 + 14.
    const std::string fifteen = zeroText().substr (0, 59);
    // In the empty item case substr (4) leaves fifteen good items after the gap, so there are
    // sixteen good ones and only the gap can cause the refusal. The NUL text passes its length of
    // 4, because a string built from the bare literal would end at the NUL.
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"fifteen items", fifteen},
        {"fifteen items and a separator", fifteen + ";"},
        {"letter for a number", withFirstItem ("a:5")},
        {"one number only", withFirstItem ("5")},
        {"nothing after the colon", withFirstItem ("5:")},
        {"white space before the colon", withFirstItem ("5 :1")},
        {"sign without digits", withFirstItem ("-:1")},
        {"empty item between separators", "0:0;;" + zeroText().substr (4)},
        {"bad last item", zeroText().substr (0, 60) + "x:0"},
        {"separator only", ";"},
        {"comma separated", "0:0,0:0,0:0,0:0,0:0,0:0,0:0,0:0,0:0,0:0,0:0,0:0,0:0,0:0,0:0,0:0"},
        {"NUL inside the first item", withFirstItem (std::string ("1\0:2", 4))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AcidPattern pattern;
        pattern.store (marker());
        EXPECT_FALSE (patternFromString (pattern, c.text));
        // Even "bad last item", whose first fifteen items are good, must leave the marker whole:
        // nothing may be stored before the full text has been read.
        EXPECT_EQ (pattern.load(), marker());
    }
}
