// Which slot plays at which of its steps: queued selections, lengths, chains and step chances, driven
// step by step as the arpeggiator drives them.
#include "engine/sequencer/PatternPlayer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace morvel;

namespace
{
// Drives a pattern player against a pattern memory by hand and compares every step it reports with
// a run worked out in the test. Each case builds a fresh rig, sets lengths, chains or slot
// requests on the memory, and feeds blocks of whole steps; the player reads the memory as it
// steps, so selections must be queued before the block that contains them. Cases that call
// restart() begin a free run at step 0, while the others begin at an arbitrary step and expect the
// position to follow from that number alone. With 100 samples to a step, step n starts at sample
// 100n, which makes offsets easy to check by eye.
constexpr double stepBeats = 0.25;
constexpr int samplesPerStep = 100;
constexpr double beatsPerSample = stepBeats / samplesPerStep;

struct Played
{
    int slot;
    int step;
    bool operator== (const Played& o) const { return slot == o.slot && step == o.step; }
};

std::ostream& operator<< (std::ostream& os, const Played& p)
{
    return os << patternSlotName (p.slot) << ":" << p.step;
}

/** A player over a memory, fed blocks of whole steps with selections at sample offsets in the block. */
struct PlayerRig
{
    // The declaration order matters: memory is constructed from live, and the player is then given
    // memory's address. A copied rig would still point into the one it was copied from, so tests
    // build each rig in place.
    AcidPattern live;
    PatternMemory memory{live};
    PatternPlayer player;
    PlayerRig() { player.attach (&memory); }

    /** Steps first..first+count-1 in one block starting at step first's beat. */
    std::vector<Played> block (int64_t first, int count,
                               std::vector<PatternMemory::Selection> selections = {})
    {
        // Offsets count from the first sample of this block, so a caller with absolute positions
        // must subtract the block start first.
        for (const auto& s : selections)
            memory.addSelection (s.sampleOffset, s.slot);
        const double start = (double) first * stepBeats;
        player.beginBlock (start, beatsPerSample);
        std::vector<Played> played;
        for (int64_t o = first; o < first + count; ++o)
        {
            // Stepping comes before playingSlot() is read, because this call may be the one that
            // moves to another slot. The pair recorded below is therefore the slot and step that
            // sound at o.
            const auto step = player.step (o, (double) o * stepBeats);
            played.push_back ({memory.playingSlot(), step.patternStep});
            // Compares addresses, not contents: the step must point at the very pattern the memory
            // gives for the playing slot, even where two slots hold equal steps.
            EXPECT_EQ (step.steps, &memory.stepsOf (memory.playingSlot()));
        }
        player.endBlock();
        return played;
    }

    /** The slot playing at each step of a block, one per step. */
    std::vector<int> slots (int64_t first, int count)
    {
        std::vector<int> result;
        for (const auto& p : block (first, count))
            result.push_back (p.slot);
        return result;
    }
};

// The expected steps wrap at length: (0, 4, 3, 7) gives steps 4, 5, 6 and (5, 0, 7, 3) gives 0, 1,
// 2, 0, 1, 2, 0.
std::vector<Played> expectedRun (int slot, int firstStep, int count, int length = 16)
{
    std::vector<Played> run;
    for (int i = 0; i < count; ++i)
        run.push_back ({slot, (firstStep + i) % length});
    return run;
}

std::vector<Played> concat (std::vector<Played> a, const std::vector<Played>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// The name must be well formed, since the parse result is dereferenced unchecked. B3 gives 16 + 2
// = 18.
int slot (const char* name)
{
    return *parsePatternSlot (name);
}
} // namespace

TEST (PatternPlayer, UntouchedMemoryPlaysTheGlobalStepModuloSixteen)
{
    // Start 37 falls on step 5 and -21 on step 11, while 2^40 is past the 32-bit range and falls
    // on step 0. Fifty steps wrap the pattern at least three times from each start.
    for (const int64_t first : {int64_t{0}, int64_t{37}, int64_t{-21}, int64_t{1} << 40})
    {
        PlayerRig rig;
        const auto played = rig.block (first, 50);
        for (size_t i = 0; i < played.size(); ++i)
        {
            const int64_t o = first + (int64_t) i;
            // The remainder in C++ takes the sign of the dividend, so 16 is added and the
            // remainder taken again: -21 % 16 is -5, which becomes 11.
            EXPECT_EQ (played[i], (Played{0, (int) (((o % 16) + 16) % 16)})) << "step " << o;
        }
    }
}

TEST (PatternPlayer, AQueuedSlotStartsAtThePlayingPatternsEnd)
{
    PlayerRig rig;
    rig.player.restart();
    auto played = rig.block (0, 5);
    // Asked for with steps 0 to 4 already played, B3 has to wait for steps 5 to 15 and enters at
    // step 16 from its own step 0. The remaining 9 of the 25 steps are B3's, and the queue reads
    // -1 once it has been taken.
    rig.memory.requestSlot (slot ("B3"), false);
    played = concat (played, rig.block (5, 20));
    EXPECT_EQ (rig.memory.queuedSlot(), -1);
    EXPECT_EQ (played, concat (expectedRun (0, 0, 16), expectedRun (slot ("B3"), 0, 9)));
}

TEST (PatternPlayer, AnAtOnceSlotTakesTheNextStepInThePlayingOnesPlace)
{
    PlayerRig rig;
    rig.player.restart();
    auto played = rig.block (0, 5);
    // The position carries over: C16 enters at step 5 rather than step 0, plays to 15 and wraps to
    // 0 to 3 for the rest of its 15 steps.
    rig.memory.requestSlot (slot ("C16"), true);
    played = concat (played, rig.block (5, 15));
    EXPECT_EQ (played, concat (expectedRun (0, 0, 5), expectedRun (slot ("C16"), 5, 15)));
}

TEST (PatternPlayer, SelectionsInABlockTakeEffectAtTheirSamples)
{
    struct Case
    {
        const char* what;
        std::vector<PatternMemory::Selection> selections; // offsets from the block start (step 10)
        std::vector<int> expectedSlots;                   // at steps 16, 32, 48
    };
    // The block starts at step 10, so the bar lines at steps 16, 32 and 48 lie at offsets 600,
    // 2200 and 3800. A selection at 1000 misses the first of them and shows from step 32.
    const std::vector<Case> cases{
        {"one before the bar line", {{250, 3}}, {3, 3, 3}},
        {"two before the bar line: the later wins", {{100, 3}, {450, 7}}, {7, 7, 7}},
        {"one on each side of a bar line", {{300, 3}, {1000, 7}}, {3, 7, 7}},
        // Step 16 lies at offset 600 of the block: a selection on that sample belongs to it.
        {"on the bar line's own sample", {{600, 5}}, {5, 5, 5}},
        {"one sample after the bar line", {{601, 5}}, {0, 5, 5}},
    };
    for (const auto& c : cases)
    {
        PlayerRig rig;
        rig.player.restart();
        rig.block (0, 10);
        const auto played = rig.block (10, 40, c.selections);
        // Indices count from step 10, so 6, 22 and 38 are steps 16, 32 and 48.
        EXPECT_EQ ((std::vector<int>{played[6].slot, played[22].slot, played[38].slot}), c.expectedSlots)
            << c.what;
        // Steps 10 to 15 stay with the first slot even when a selection lies among them, and the
        // bar line itself is a step 0 whichever slot holds it.
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ (played[i].slot, 0) << c.what;
        EXPECT_EQ (played[6].step, 0) << c.what;
    }
}

TEST (PatternPlayer, BlockSizesDoNotMoveASelection)
{
    std::vector<std::vector<Played>> runs;
    // One step per block puts the selection at sample 1550 in the block of step 15 and its effect
    // in the next, so a waiting selection must survive the end of a block. Blocks of 64 put both
    // selections and both moves in a single block.
    for (const int stepsPerBlock : {1, 3, 7, 64})
    {
        PlayerRig rig;
        rig.player.restart();
        std::vector<Played> played;
        // Selections at absolute samples 1550 (step 15.5) and 3200 (step 32, a bar line).
        for (int64_t first = 0; first < 64; first += stepsPerBlock)
        {
            std::vector<PatternMemory::Selection> inBlock;
            // The half-open range gives each selection to exactly one block. Sample 3200 has
            // offset 0 with one step per block, 200 with three (block from step 30) and 400 with
            // seven (block from step 28).
            for (const auto& [at, target] : {std::pair{1550, 9}, std::pair{3200, 40}})
                if (at >= first * samplesPerStep && at < (first + stepsPerBlock) * samplesPerStep)
                    inBlock.push_back ({(int32_t) (at - first * samplesPerStep), target});
            // Neither 3 nor 7 divides 64, so their last block is cut to the one step that remains
            // and all runs have the same length.
            played = concat (played,
                             rig.block (first, (int) std::min<int64_t> (stepsPerBlock, 64 - first), inBlock));
        }
        runs.push_back (played);
    }
    // The first run is checked against worked-out steps, because comparing the runs with each
    // other would also pass if all were wrong alike.
    EXPECT_EQ (runs[0],
               concat (concat (expectedRun (0, 0, 16), expectedRun (9, 0, 16)), expectedRun (40, 0, 32)));
    for (const auto& run : runs)
        EXPECT_EQ (run, runs[0]);
}

TEST (PatternPlayer, LengthsUnderHostSyncRestartOnEveryLthStepFromPositionZero)
{
    for (const int length : {1, 3, 7, 16})
        for (const int64_t hostStart : {int64_t{37}, int64_t{5}, int64_t{-9}})
        {
            // No restart() here: the step must follow from the host position alone. From -9 with
            // length 7 the first step is (-2 + 7) % 7 = 5.
            PlayerRig rig;
            rig.memory.setLength (0, length);
            const auto played = rig.block (hostStart, 40);
            for (size_t i = 0; i < played.size(); ++i)
            {
                const int64_t o = hostStart + (int64_t) i;
                EXPECT_EQ (played[i].step, (int) (((o % length) + length) % length))
                    << "length " << length << " from " << hostStart << " at step " << o;
            }
        }
}

TEST (PatternPlayer, UnderHostSyncAQueuedSlotLandsOnThePlayingPatternsBarLine)
{
    PlayerRig rig;
    rig.memory.setLength (0, 7);
    rig.memory.setLength (5, 3);
    rig.block (37, 2); // host plays from step 37: A1 at its step 2
    rig.memory.requestSlot (5, false);
    const auto played = rig.block (39, 10); // A1's next bar line is step 42
    // Step 39 is A1's step 4 (39 % 7), so three steps remain before 42. As 42 is also a multiple
    // of 3, slot 5 starting at its step 0 there agrees with its own count from position 0.
    EXPECT_EQ (played, concat (expectedRun (0, 4, 3, 7), expectedRun (5, 0, 7, 3)));
}

TEST (PatternPlayer, ChainsPlayTheirEntriesInTurnAndLoop)
{
    struct Case
    {
        const char* chain;
        std::vector<std::pair<const char*, int>> lengths;
        std::vector<const char*> expected; // the slot at each pattern start
    };
    // Slots without a length entry keep 16 steps. With lengths 4, 4 and 2 the last chain loops
    // every 10 steps, so its patterns start at 0, 4, 8, 10, 14, 18 and 20, well within the 60
    // steps played.
    const std::vector<Case> cases{
        {"A3", {}, {"A3", "A3", "A3", "A3"}},
        {"A1 A2", {{"A2", 3}}, {"A1", "A2", "A1", "A2", "A1"}},
        {"A1 A1 A2", {{"A1", 4}, {"A2", 2}}, {"A1", "A1", "A2", "A1", "A1", "A2", "A1"}},
    };
    for (const auto& c : cases)
    {
        PlayerRig rig;
        PatternChain chain;
        ASSERT_EQ (parsePatternChain (c.chain, chain), "");
        for (const auto& [name, length] : c.lengths)
            rig.memory.setLength (slot (name), length);
        rig.memory.setChain (chain);
        rig.memory.setChainOn (true);
        rig.player.restart();
        const auto played = rig.block (0, 60);
        std::vector<std::string> starts;
        // A step 0 marks a pattern start, which also separates two entries of the same slot in a
        // row. Starts beyond the expected list are ignored, while too few make the comparison
        // fail.
        for (const auto& p : played)
            if (p.step == 0 && starts.size() < c.expected.size())
                starts.push_back (patternSlotName (p.slot));
        EXPECT_EQ (starts, std::vector<std::string> (c.expected.begin(), c.expected.end())) << c.chain;
    }
}

TEST (PatternPlayer, ASixtyFourEntryChainWithRepeatsLoopsWholeFreeRunningAndFromAHostPosition)
{
    PatternChain chain;
    std::string text;
    // 7 and 20 share no factor, so the slots run through all 20 before any returns; 64 entries
    // make three such rounds and four more.
    for (int i = 0; i < 64; ++i)
        text += patternSlotName ((i * 7) % 20) + " "; // repeats: 20 slots over 64 entries
    ASSERT_EQ (parsePatternChain (text, chain), "");
    ASSERT_EQ (chain.count, 64);

    const auto setUp = [&chain] (PlayerRig& rig)
    {
        // Lengths run from 1 to 16 and then 1 to 4 for slots 16 to 19, so one loop of the chain
        // lasts 464 steps and an entry cannot be found by dividing by a fixed length.
        for (int s = 0; s < 20; ++s)
            rig.memory.setLength (s, 1 + s % 16);
        rig.memory.setChain (chain);
        rig.memory.setChainOn (true);
    };
    std::vector<Played> expected;
    for (int loop = 0; loop < 2; ++loop)
        for (int i = 0; i < 64; ++i)
            expected = concat (
                expected, expectedRun (chain.slots[(size_t) i], 0, 1 + chain.slots[(size_t) i] % 16, 16));
    PlayerRig rig;
    setUp (rig);
    rig.player.restart();
    EXPECT_EQ (rig.block (0, (int) expected.size()), expected);

    // A host that starts inside the second loop finds the entry that lies there from position 0.
    const int64_t hostStart = (int64_t) expected.size() / 2 + 100;
    PlayerRig hosted;
    setUp (hosted);
    const auto fromHost = hosted.block (hostStart, 200);
    EXPECT_EQ (fromHost,
               std::vector<Played> (expected.begin() + hostStart, expected.begin() + hostStart + 200));
}

TEST (PatternPlayer, StepChanceIsACounterBasedDrawPerStep)
{
    int plays = 0;
    for (int64_t o = 0; o < 10000; ++o)
    {
        EXPECT_TRUE (PatternPlayer::chanceAllows (o, 100));
        EXPECT_FALSE (PatternPlayer::chanceAllows (o, 0));
        plays += PatternPlayer::chanceAllows (o, 50) ? 1 : 0;
    }
    // The band of 4750 to 5250 checks the proportion only; the fixed row below catches a different
    // draw with the same proportion.
    EXPECT_NEAR (plays, 5000, 250);
    // The draws are part of the sound: the first steps at 50 %, as a fixed row.
    std::string row;
    for (int64_t o = 0; o < 24; ++o)
        row += PatternPlayer::chanceAllows (o, 50) ? 'x' : '.';
    EXPECT_EQ (row, "x.x..x..xx.xx.xx...xxxx.");
}
