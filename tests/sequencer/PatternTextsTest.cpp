// Slot names and chain texts, as users type them, and the memory's handover of the playing slot.
#include "engine/sequencer/PatternMemory.h"

#include <gtest/gtest.h>

using namespace morvel;

// Checks the text forms of slots and chains in both directions, then the memory that holds the
// slots. The parsers report failure in different ways: a slot name gives an empty optional, a
// chain gives a message, with an empty string for success. The memory keeps the playing slot's
// steps in the live pattern, so the later cases follow how those steps move when the playing slot
// changes and when all content is replaced.
TEST (PatternSlotName, NamesAndNumbersBothWays)
{
    for (int slot = 0; slot < numPatternSlots; ++slot)
        EXPECT_EQ (parsePatternSlot (patternSlotName (slot)), slot);
    EXPECT_EQ (patternSlotName (0), "A1");
    EXPECT_EQ (patternSlotName (15), "A16");
    EXPECT_EQ (patternSlotName (16), "B1");
    EXPECT_EQ (patternSlotName (63), "D16");
    // Letters are read in either case: c is the third bank, so 2 * 16 + 4 = 36.
    EXPECT_EQ (parsePatternSlot ("c5"), 36);
    // Only a bank letter and a plain number from 1 to 16 pass: a leading zero, a sign, a space on
    // either side or any trailing character refuses the name.
    for (const char* malformed :
         {"", "A", "A0", "A17", "A01", "E1", "A 1", " A1", "A1 ", "A+1", "A-1", "1A", "AA", "A100", "B1x"})
        EXPECT_FALSE (parsePatternSlot (malformed).has_value()) << '"' << malformed << '"';
}

TEST (PatternChainText, ReadsSlotNamesSeparatedBySpaces)
{
    PatternChain chain;
    ASSERT_EQ (parsePatternChain ("A1 A1  A2\tB5\r\n", chain), "");
    EXPECT_EQ (chain.count, 4);
    EXPECT_EQ (patternChainToString (chain), "A1 A1 A2 B5");

    std::string sixtyFour;
    for (int i = 0; i < 64; ++i)
        sixtyFour += patternSlotName (63 - i) + " ";
    // The chain still holds four entries from above, so this also shows that a successful parse
    // replaces the old entries instead of adding to them.
    ASSERT_EQ (parsePatternChain (sixtyFour, chain), "");
    EXPECT_EQ (chain.count, 64);
    EXPECT_EQ (patternChainToString (chain) + " ", sixtyFour);
}

TEST (PatternChainText, MalformedTextIsRefusedWithOneLineAndChangesNothing)
{
    PatternChain chain;
    ASSERT_EQ (parsePatternChain ("B2 B3", chain), "");
    // Starting from B2 B3 makes a partial write visible: "A1 E2" has a good first entry, and still
    // the chain must not take it.
    const auto before = chain;
    std::string sixtyFiveEntries;
    for (int i = 0; i < 65; ++i)
        sixtyFiveEntries += "A1 ";
    // The literal with \x01 is split because a hex escape takes every hex digit that follows, so
    // B2 would become part of it. Control characters come back as question marks, which keeps the
    // message printable on one line.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", "a chain names 1 to 64 pattern slots (\"A1 A1 A2 B5\")"},
        {"   ", "a chain names 1 to 64 pattern slots (\"A1 A1 A2 B5\")"},
        {"A1 E2", "not a pattern slot in the chain: \"E2\" (A1 to D16)"},
        {"A1,A2", "not a pattern slot in the chain: \"A1,A2\" (A1 to D16)"},
        {"A1 A17", "not a pattern slot in the chain: \"A17\" (A1 to D16)"},
        {"A1 \x01"
         "B2\x7f",
         "not a pattern slot in the chain: \"?B2?\" (A1 to D16)"},
        {sixtyFiveEntries, "a chain holds at most 64 patterns"},
    };
    for (const auto& [text, message] : cases)
    {
        EXPECT_EQ (parsePatternChain (text, chain), message) << text;
        EXPECT_EQ (message.find ('\n'), std::string::npos);
        EXPECT_EQ (chain, before);
    }
}

TEST (PatternMemory, ThePlayingSlotIsEditedInTheLivePatternAndSettlesAfterAMove)
{
    AcidPattern live;
    PatternMemory memory (live);
    PatternBytes first, second;
    first.stepFlags[0] = StepFlag::Gate;
    second.stepSemis[3] = -7;

    memory.storeSlotSteps (0, first);
    EXPECT_EQ (live.load(), first); // A1 plays: its steps are the live pattern
    memory.storeSlotSteps (17, second);
    EXPECT_EQ (live.load(), first);

    // The audio thread moves to B2: it reads B2's own bytes until the message thread settles.
    memory.playing.store (17);
    // Storing playing does not move any bytes: live still holds A1's steps, so B2 must be read
    // from its own storage until settle() runs.
    EXPECT_EQ (memory.stepsOf (17).load(), second);
    EXPECT_EQ (&memory.stepsOf (17), &memory.stepsOf (17));
    EXPECT_NE (&memory.stepsOf (17), &live);
    // This must come before settle(), which saves live into A1 before loading B2 into it. In the
    // opposite order A1 would lose the edit.
    live.stepSemis[5].store (2); // an edit of A1 made before the handover is A1's
    memory.settle();
    EXPECT_EQ (&memory.stepsOf (17), &live);
    EXPECT_EQ (live.load(), second);
    first.stepSemis[5] = 2;
    EXPECT_EQ (memory.slotSteps (0), first);
    EXPECT_EQ (memory.slotSteps (17), second);
}

TEST (PatternMemory, ContentRoundTripsAndDefaultsAreRecognised)
{
    AcidPattern live;
    PatternMemory memory (live);
    EXPECT_TRUE (memory.content().isDefault());

    PatternMemoryContent content;
    // Each slot gets values derived from its number so that mixed-up slots show. Slot 42 has flag
    // 1 at step 10, semitone 18 at step 3, length 11 and chance 42 at step 10.
    for (int s = 0; s < numPatternSlots; ++s)
    {
        content.steps[(size_t) s].stepFlags[(size_t) (s % 16)] = (uint8_t) (1 + s % 7);
        content.steps[(size_t) s].stepSemis[(size_t) (s % 13)] = (int8_t) (s % 49 - 24);
        content.lengths[(size_t) s] = (uint8_t) (1 + s % 16);
        content.chances[(size_t) s][(size_t) (s % 16)] = (uint8_t) (s % 101);
    }
    content.chain.count = 3;
    content.chain.slots = {5, 5, 63};
    content.chainOn = true;
    content.playing = 42;
    memory.replaceContent (content);
    // Replacing the content must also refresh live, since slot 42 plays from there.
    EXPECT_EQ (live.load(), content.steps[42]);
    EXPECT_EQ (memory.playingSlot(), 42);
    EXPECT_TRUE (memory.content() == content);
    EXPECT_FALSE (content.isDefault());
}
