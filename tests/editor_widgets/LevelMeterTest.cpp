/*
 * Drives a LevelMeter by hand: a test puts a peak into the fake display values, calls the timer
 * callback itself, and then reads the level, the lit segments, the colours or the recorded
 * repaints. One tick takes the larger of the new peak and 0.85 times the old level, so the result
 * depends on all the ticks before it. The lit segments follow from that level times a display gain
 * of 1.15, spread over 14 segments. Calling the callback directly keeps the tests free of real
 * time.
 */
#include "../../editor/ui/LevelMeter.h"
#include "WidgetTestSupport.h"

#include <cmath>
#include <limits>

using namespace morvel;

namespace
{
class LevelMeterTest : public ::testing::Test
{
protected:
    // The meter reads its peak from values, so values must be declared before it and outlive it.
    // The height of 92 is used again where the colour test works out pixel rows.
    LevelMeterTest() : meter (values) { meter.setBounds (0, 0, 24, 92); }

    void tickWithPeak (float peak, int ticks = 1)
    {
        values.peak = peak;
        for (int i = 0; i < ticks; ++i)
            meter.timerCallback();
    }

    int litSegments() const
    {
        int lit = 0;
        for (int i = 0; i < LevelMeter::numSegments; ++i)
            lit += meter.isSegmentLit (i) ? 1 : 0;
        return lit;
    }

    widget_tests::FakeDisplayValues values;
    LevelMeter meter;
};

TEST_F (LevelMeterTest, RisesAtOnceAndFallsByPointEightFivePerTick)
{
    EXPECT_EQ (meter.getLevel(), 0.0f);
    tickWithPeak (0.5f);
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.5f);
    tickWithPeak (0.0f);
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.425f);
    // The fall alone would give 0.425 * 0.85 = 0.361, so the peak of 0.4 wins. The next peak, 0.1,
    // is below the fall to 0.34 and has no effect.
    tickWithPeak (0.4f); // a peak above the fall holds the meter up
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.4f);
    tickWithPeak (0.1f);
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.4f * 0.85f);
    tickWithPeak (0.9f);
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.9f);
    tickWithPeak (0.0f, 28);
    EXPECT_LT (meter.getLevel(), 0.9f * 0.011f);
    // The fall multiplies and never subtracts, so the level nears zero without being cut off to
    // it: after 28 ticks about 0.0095 is left.
    EXPECT_GT (meter.getLevel(), 0.0f);
}

TEST_F (LevelMeterTest, SegmentsLightFromTheBottomWithTheDisplayGain)
{
    struct Case
    {
        float level;
        int lit;
    };
    // Segment i lights once level * 1.15 passes i / 14, so the top one, 13, needs about 0.807. The
    // cases just below and above that pin the threshold. For 0.3: 0.3 * 1.15 * 14 = 4.83, which
    // lights segments 0 to 4.
    const auto topThreshold = 13.0f / 14.0f / 1.15f;
    for (const auto& c : {Case{0.0f, 0}, Case{1.0e-6f, 1}, Case{0.3f, 5}, Case{topThreshold * 0.999f, 13},
                          Case{topThreshold * 1.001f, 14}, Case{1.0f, 14}, Case{4.0f, 14}})
    {
        SCOPED_TRACE (c.level);
        // A new meter starts at zero, so no level from the case before can hold this one up.
        LevelMeter fresh (values);
        values.peak = c.level;
        fresh.timerCallback();
        // Lit segments form one run from the bottom.
        int lit = 0;
        while (lit < LevelMeter::numSegments && fresh.isSegmentLit (lit))
            ++lit;
        EXPECT_EQ (lit, c.lit);
        for (int i = lit; i < LevelMeter::numSegments; ++i)
            EXPECT_FALSE (fresh.isSegmentLit (i)) << i;
    }
}

TEST_F (LevelMeterTest, OnlyTheBottomSegmentRemainsEighteenTicksAfterFullScale)
{
    tickWithPeak (1.0f);
    EXPECT_EQ (litSegments(), 14);
    // 0.85 to the 18th is 0.0537, and times 1.15 that is 0.062, below the 1/14 = 0.071 that
    // segment 1 needs. One tick fewer gives 0.073 and two lit segments.
    tickWithPeak (0.0f, 18);
    EXPECT_EQ (litSegments(), 1);
    tickWithPeak (0.0f, 100);
    EXPECT_TRUE (meter.isSegmentLit (0));
}

TEST_F (LevelMeterTest, SegmentColoursAndTheirPlaceInThePicture)
{
    tickWithPeak (10.0f / 14.0f / 1.15f + 0.001f); // segments 0 to 10 lit
    struct Case
    {
        int segment;
        juce::uint32 argb;
    };
    const auto image = widget_tests::paintToImage (meter);
    const auto segmentHeight = 92.0f / 14.0f;
    for (const auto& c : {Case{0, 0xffe8d040u}, Case{8, 0xffe8d040u}, Case{9, 0xffffa030u},
                          Case{10, 0xffffa030u}, Case{11, 0xff2a2518u}, Case{13, 0xff2a2518u}})
    {
        SCOPED_TRACE (c.segment);
        EXPECT_EQ (meter.segmentColour (c.segment), juce::Colour (c.argb));
        // Segments count from the bottom while y counts from the top. Segment 0 has its centre at
        // 92 - 3.29 = 88.7, segment 13 at 3.3. Sampling the centre keeps clear of the segment
        // edges.
        const auto centreY = 92.0f - (static_cast<float> (c.segment) + 0.5f) * segmentHeight;
        EXPECT_EQ (image.getPixelAt (12, static_cast<int> (centreY)), juce::Colour (c.argb));
    }
    tickWithPeak (1.0f);
    EXPECT_EQ (meter.segmentColour (11), juce::Colour (0xffffa030u));
    EXPECT_EQ (meter.segmentColour (12), juce::Colour (0xffff3a2au));
    EXPECT_EQ (meter.segmentColour (13), juce::Colour (0xffff3a2au));
}

TEST_F (LevelMeterTest, ANonFinitePeakDoesNotStickTheMeter)
{
    tickWithPeak (0.5f);
    tickWithPeak (std::numeric_limits<float>::infinity());
    // An infinite peak counts as silence: the level falls as usual, 0.5 * 0.85 = 0.425. Taken as a
    // level, infinity would stay infinite however often it was multiplied by 0.85.
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.425f);
    tickWithPeak (std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (std::isfinite (meter.getLevel()));
}
} // namespace

namespace
{
TEST_F (LevelMeterTest, RepaintsOnlyWhenTheLitSegmentsChange)
{
    auto& repaints = widget_tests::RepaintRecorder::attachTo (meter);
    struct Step
    {
        float peak;
        bool repaints;
    };
    // The steps share one meter, so their order matters. A level of 0.5 gives 0.5 * 1.15 * 14 =
    // 8.05 and 0.499 gives 8.03, both nine lit segments.
    const Step steps[] = {
        {0.0f, false},                  // silence: nothing to draw
        {0.0f, false}, {0.5f, true},    // rises
        {0.5f, false}, {0.499f, false}, // moves within the same segment (nine lit)
        {0.0f, true},                   // falls a segment
        {1.0f, true},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.peak);
        repaints.clear();
        tickWithPeak (step.peak);
        EXPECT_EQ (!repaints.areas().isEmpty(), step.repaints);
    }
}
} // namespace

namespace
{
// The panel's clock slows down once nothing moves: the meter counts as moving while its fall shows,
// and a peak that would light more than it shows is a reason to wake the clock.
TEST_F (LevelMeterTest, MovesWhileItsFallShowsAndRisesWithALouderPeak)
{
    // The result is dropped on purpose, so that activity left from setting up cannot be taken for
    // activity of the silent tick.
    meter.takeActivity();
    tickWithPeak (0.0f);
    EXPECT_FALSE (meter.takeActivity()) << "silence";
    tickWithPeak (1.0f);
    EXPECT_TRUE (meter.takeActivity());
    int fallingTicks = 0;
    for (; fallingTicks < 100 && litSegments() > 1; ++fallingTicks)
    {
        tickWithPeak (0.0f);
        // Activity follows the fall and not the segment count: the first tick from 1.0 goes to
        // 0.85, which still lights all 14 segments, yet must count as movement.
        EXPECT_TRUE (meter.takeActivity()) << "tick " << fallingTicks;
    }
    EXPECT_EQ (fallingTicks, 18);
    tickWithPeak (0.0f);
    EXPECT_FALSE (meter.takeActivity()) << "only the bottom segment, for hundreds of ticks";

    struct Case
    {
        float peak;
        bool rises;
    };
    // By now the level is about 0.046 and one segment shows. A peak of 0.01 would light only that
    // one, while 0.1 * 1.15 * 14 = 1.61 would light a second. Non-finite peaks must not wake the
    // clock.
    for (const auto& c : {Case{0.0f, false}, Case{0.01f, false}, Case{0.1f, true}, Case{1.0f, true},
                          Case{std::numeric_limits<float>::quiet_NaN(), false},
                          Case{std::numeric_limits<float>::infinity(), false}})
    {
        SCOPED_TRACE (c.peak);
        EXPECT_EQ (meter.wouldRise (c.peak), c.rises);
    }
}
} // namespace
