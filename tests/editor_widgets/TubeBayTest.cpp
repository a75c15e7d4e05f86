#include "../../editor/ui/TubeBay.h"
#include "WidgetTestSupport.h"

#include <cmath>
#include <limits>
#include <thread>

using namespace morvel;

namespace
{
double flicker (double t)
{
    return 1.0 + 0.022 * std::sin (6.9 * t) + 0.014 * std::sin (17.3 * t + 1.3) + 0.008 * std::sin (41.0 * t);
}

TEST (TubeBay, ValvesWarmUpOverTwoPointTwoSecondsThenFollowTheDrive)
{
    struct Case
    {
        double seconds;
        float tubeGlow;
        double expected;
    };
    for (const auto& c :
         {Case{0.0, 1.0f, 0.0}, Case{-1.0, 1.0f, 0.0}, Case{1.1, 0.0f, 0.5 * 0.42 * flicker (1.1)},
          Case{2.2, 0.0f, 0.42 * flicker (2.2)}, Case{10.0, 0.0f, 0.42 * flicker (10.0)},
          Case{10.0, 0.5f, 0.71 * flicker (10.0)}, Case{10.0, 3.0f, std::min (1.0, flicker (10.0))},
          Case{10.0, -2.0f, 0.42 * flicker (10.0)},
          Case{10.0, std::numeric_limits<float>::quiet_NaN(), 0.42 * flicker (10.0)}})
    {
        SCOPED_TRACE (testing::Message() << c.seconds << " s, glow " << c.tubeGlow);
        EXPECT_NEAR (TubeBay::glowLevel (c.seconds, c.tubeGlow), c.expected, 1.0e-6);
    }
}

TEST (TubeBay, PaintsItsFrameWithOrWithoutThePictures)
{
    widget_tests::FakeDisplayValues values;
    TubeBay bay (values);
    bay.setBounds (0, 0, 252, 112);
    const auto image = widget_tests::paintToImage (bay);
    // The rim runs along the top edge; near a corner the picture or at least its vignette darkens the bay.
    const auto rim = image.getPixelAt (126, 0);
    EXPECT_GT (rim.getRed(), rim.getGreen() + 60);
    EXPECT_GT (image.getPixelAt (20, 20).getAlpha(), 0);
}
} // namespace

namespace
{
TEST (TubeBay, ATickRepaintsOnlyWhenTheShadeOfTheGlowChanges)
{
    widget_tests::FakeDisplayValues values;
    TubeBay bay (values);
    bay.setBounds (0, 0, 252, 112);
    auto& repaints = widget_tests::RepaintRecorder::attachTo (bay);

    // Just opened: the valves are cold and stay so for a while; the first tick shows them, the next
    // finds nothing new to show.
    bay.timerCallback();
    EXPECT_FALSE (repaints.areas().isEmpty());
    repaints.clear();
    bay.timerCallback();
    EXPECT_TRUE (repaints.areas().isEmpty());
}

TEST (TubeBay, GlowShadesAreTheOpacityBytes)
{
    struct Case
    {
        float glow;
        int shade;
    };
    for (const auto& c : {Case{0.0f, 0}, Case{1.0f, 255}, Case{0.5f, 128}, Case{0.42f, 107}, Case{-1.0f, 0},
                          Case{2.0f, 255}, Case{1.0f / 255.0f, 1}, Case{0.4f / 255.0f, 0}})
    {
        SCOPED_TRACE (c.glow);
        EXPECT_EQ (TubeBay::shadeOf (c.glow), c.shade);
    }
}
} // namespace

namespace
{
// Once warm, a change of the drive shows and keeps the panel's clock at its full rate; within 100 ms of the
// last frame it waits for the next tick.
TEST (TubeBay, ADriveChangeIsActivityAndShowsWithinTwoFrames)
{
    widget_tests::FakeDisplayValues values;
    TubeBay bay (values);
    bay.setBounds (0, 0, 252, 112);
    auto& repaints = widget_tests::RepaintRecorder::attachTo (bay);
    values.glow = 0.0f;
    std::this_thread::sleep_for (std::chrono::milliseconds (2300)); // past the warm-up
    bay.timerCallback();
    bay.takeActivity();
    bay.timerCallback();
    EXPECT_FALSE (bay.takeActivity()) << "warm valves and a steady drive: only the flicker moves";

    values.glow = 1.0f;
    repaints.clear();
    bay.timerCallback();
    EXPECT_TRUE (bay.takeActivity());
    std::this_thread::sleep_for (std::chrono::milliseconds (105));
    bay.timerCallback();
    EXPECT_FALSE (repaints.areas().isEmpty());
    EXPECT_GT (TubeBay::steadyGlowLevel (10.0, 1.0f), TubeBay::steadyGlowLevel (10.0, 0.0f));
    EXPECT_NEAR (TubeBay::steadyGlowLevel (10.0, 0.5f), 0.71, 1.0e-6) << "the glow without its flicker";
}
} // namespace
