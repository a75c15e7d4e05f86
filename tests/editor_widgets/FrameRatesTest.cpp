/*
 * Sends one list of displays through settleFrameRates, which changes the rates in place, and
 * checks that each comes out present and no higher than 60 Hz: no rate, or one that rounds to
 * zero, becomes 30, while 24 and 59.94 pass unchanged.
 */
#include "../../editor/ui/FrameRates.h"

#include <gtest/gtest.h>

#include <optional>

using namespace morvel;

namespace
{
TEST (FrameRates, ADisplayWithoutARateGetsThirtyAFasterOneSixtyAndOthersKeepTheirs)
{
    struct Case
    {
        std::optional<double> reported;
        double expected;
    };
    // None and a rate that rounds to zero are what the framework replaces by 100 Hz.
    const Case cases[] = {{std::nullopt, 30.0}, {0.0, 30.0},  {0.3, 30.0},   {24.0, 24.0}, {59.94, 59.94},
                          {60.0, 60.0},         {75.0, 60.0}, {144.0, 60.0}, {30.0, 30.0}};

    juce::Array<juce::Displays::Display> displays;
    for (const auto& c : cases)
    {
        juce::Displays::Display display;
        display.verticalFrequencyHz = c.reported;
        displays.add (display);
    }
    ui::settleFrameRates (displays);

    // Results are matched to cases by index, so the call must keep both the number and the order
    // of the displays. A differing size ends the test before it reads past either array.
    ASSERT_EQ (displays.size(), (int) std::size (cases));
    for (int i = 0; i < displays.size(); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.reported.has_value() ? juce::String (*c.reported) : juce::String ("none"));
        ASSERT_TRUE (displays[i].verticalFrequencyHz.has_value());
        EXPECT_DOUBLE_EQ (*displays[i].verticalFrequencyHz, c.expected);
        EXPECT_FALSE (ui::reportsNoFrameRate (displays[i]));
    }
}
} // namespace
