// "CLEAR" and "RANDOM" write the live pattern.
#include "PanelTestSupport.h"

#include "../../editor/PatternButtons.h"

#include <map>
#include <set>

using namespace morvel;

namespace panel_tests
{
using PatternButtons = PanelFixture;

// The starting pattern is wrong on each step in both fields: Accent and Slide without Gate, and
// offsets alternating between 24 and -24. A clear that missed a step, or reset flags but not
// offsets, fails with that step's number.
TEST_F (PatternButtons, ClearGatesEveryStepWithoutAccentSlideOrOffset)
{
    PatternBytes busy;
    for (size_t i = 0; i < 16; ++i)
    {
        busy.stepFlags[i] = (uint8_t) (StepFlag::Accent | StepFlag::Slide);
        busy.stepSemis[i] = (int8_t) (i % 2 == 0 ? 24 : -24);
    }
    processor().acidPattern.store (busy);

    ASSERT_EQ (PanelInsideView::widgets (panel()).clearButton.getButtonText(), "CLEAR");
    // Calling the handler directly runs it before the call returns, so the pattern can be read on
    // the next line without running a message loop.
    PanelInsideView::widgets (panel()).clearButton.onClick();

    const auto cleared = processor().acidPattern.load();
    for (size_t i = 0; i < 16; ++i)
    {
        // Compares the whole flag byte, so a leftover Accent or Slide bit fails just as a missing
        // Gate does.
        EXPECT_EQ (cleared.stepFlags[i], StepFlag::Gate) << "step " << i;
        EXPECT_EQ (cleared.stepSemis[i], 0) << "step " << i;
    }
}

TEST_F (PatternButtons, RandomAlwaysGatesStepZeroAndUsesOnlyTableOffsets)
{
    ASSERT_EQ (PanelInsideView::widgets (panel()).randomButton.getButtonText(), "RANDOM");
    const std::set<int> allowed{0, 3, 5, 7, 10, 12};
    int changedPatterns = 0;
    auto previous = processor().acidPattern.load();
    for (int click = 0; click < 50; ++click)
    {
        PanelInsideView::widgets (panel()).randomButton.onClick();
        const auto pattern = processor().acidPattern.load();
        EXPECT_TRUE ((pattern.stepFlags[0] & StepFlag::Gate) != 0);
        for (size_t i = 0; i < 16; ++i)
        {
            // The cast makes the failure message print a number, since an int8_t would be streamed
            // as a character.
            EXPECT_EQ (allowed.count (pattern.stepSemis[i]), 1u) << (int) pattern.stepSemis[i];
            EXPECT_EQ (pattern.stepFlags[i] & ~7, 0) << "only Gate, Accent and Slide bits";
        }
        // The first click is compared with the pattern from before the loop, so 50 clicks give 50
        // comparisons. The check below needs at least 46 changes and so tolerates four repeats.
        changedPatterns += pattern != previous ? 1 : 0;
        previous = pattern;
    }
    // A freshly seeded generator per click: consecutive patterns are (almost surely) different.
    EXPECT_GT (changedPatterns, 45);
}

TEST (RandomPattern, StepsAreGatedAccentedAndSlidWithTheirOwnOdds)
{
    // A fixed seed keeps this deterministic; the margins are wide enough for any sound generator.
    constexpr int patterns = 4000;
    juce::Random random (20240607);
    int gated = 0, accented = 0, sliding = 0, firstAccented = 0;
    std::map<int, int> offsets;
    for (int n = 0; n < patterns; ++n)
    {
        const auto p = patternbuttons::randomPattern (random);
        // Step 0 must be gated in each pattern, so it stays out of the gate count. Including it
        // would lift the expected share from 0.70 to (1 + 15 * 0.70) / 16, about 0.72.
        ASSERT_NE (p.stepFlags[0] & StepFlag::Gate, 0);
        // The first step's accent is counted apart to show that its forced gate leaves the accent
        // odds alone. It has 4000 samples against 60000 for the other steps, hence the wider
        // margin of 0.03.
        firstAccented += (p.stepFlags[0] & StepFlag::Accent) != 0 ? 1 : 0;
        for (size_t i = 1; i < 16; ++i)
        {
            gated += (p.stepFlags[i] & StepFlag::Gate) != 0 ? 1 : 0;
            accented += (p.stepFlags[i] & StepFlag::Accent) != 0 ? 1 : 0;
        }
        for (size_t i = 0; i < 16; ++i)
        {
            sliding += (p.stepFlags[i] & StepFlag::Slide) != 0 ? 1 : 0;
            ++offsets[p.stepSemis[i]];
        }
    }
    // Gates and accents are counted over steps 1 to 15, 60000 in all; slides and offsets over all
    // 16, which makes 64000.
    const double steps = patterns * 15.0, allSteps = patterns * 16.0;
    EXPECT_NEAR (gated / steps, 0.70, 0.02);
    EXPECT_NEAR (accented / steps, 0.28, 0.02);
    EXPECT_NEAR (firstAccented / (double) patterns, 0.28, 0.03);
    EXPECT_NEAR (sliding / allSteps, 0.22, 0.02);

    // The shares are elevenths that add up to one: 4 + 2 + 2 + 1 + 1 + 1 = 11.
    const std::map<int, double> expectedShare{{0, 4.0 / 11}, {12, 2.0 / 11}, {7, 2.0 / 11},
                                              {3, 1.0 / 11}, {5, 1.0 / 11},  {10, 1.0 / 11}};
    // Has to come before the loop: indexing the map there would insert an offset that was never
    // drawn and so hide it from this size check.
    EXPECT_EQ (offsets.size(), expectedShare.size());
    for (const auto& [offset, share] : expectedShare)
        EXPECT_NEAR (offsets[offset] / allSteps, share, 0.015) << "offset " << offset;
}
} // namespace panel_tests
