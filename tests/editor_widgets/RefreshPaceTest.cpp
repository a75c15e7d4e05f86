#include "../../editor/ui/RefreshPace.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace
{
/** Offers the pace a frame every frameMs from startMs on for durationMs; ticks report `changed`.
    Returns the times of the ticks that ran. */
std::vector<double> runFrames (ui::RefreshPace& pace, double startMs, double durationMs, double frameMs,
                               bool changed)
{
    std::vector<double> ticks;
    for (double t = startMs; t < startMs + durationMs; t += frameMs)
        if (pace.isDue (t))
        {
            pace.ticked (t, changed);
            ticks.push_back (t);
        }
    return ticks;
}

TEST (RefreshPace, FullRateWhileThingsChangeOnEveryDisplayRate)
{
    struct Case
    {
        double frameMs;
        double expectedIntervalMs;
    };
    // On 100 Hz frames a tick every third frame, on 60 Hz every second one: about 30 a second.
    for (const auto& c :
         {Case{10.0, 30.0}, Case{1000.0 / 60.0, 2000.0 / 60.0}, Case{1000.0 / 144.0, 5000.0 / 144.0}})
    {
        SCOPED_TRACE (c.frameMs);
        ui::RefreshPace pace;
        EXPECT_TRUE (pace.isDue (0.0)) << "the first frame ticks";
        const auto ticks = runFrames (pace, 0.0, 3000.0, c.frameMs, true);
        ASSERT_GT (ticks.size(), 2u);
        for (size_t k = 1; k < ticks.size(); ++k)
            EXPECT_NEAR (ticks[k] - ticks[k - 1], c.expectedIntervalMs, 1.0e-6);
        EXPECT_FALSE (pace.isQuiet());
    }
}

/** Expects ticks 30 ms apart for a second's worth, 100 ms apart after that. */
void expectFullRateThenQuiet (const std::vector<double>& ticks)
{
    const auto fullRateTicks = static_cast<size_t> (ui::RefreshPace::restfulTicksBeforeQuiet);
    ASSERT_GT (ticks.size(), fullRateTicks + 3);
    for (size_t k = 1; k < ticks.size(); ++k)
        EXPECT_NEAR (ticks[k] - ticks[k - 1], k < fullRateTicks ? 30.0 : 100.0, 1.0e-6) << "tick " << k;
}

TEST (RefreshPace, SlowsDownAfterASecondOfNothingAndComesBackAtTheFirstChange)
{
    ui::RefreshPace pace;
    auto ticks = runFrames (pace, 0.0, 3000.0, 10.0, false);
    expectFullRateThenQuiet (ticks);
    EXPECT_TRUE (pace.isQuiet());
    EXPECT_EQ (pace.intervalMs(), ui::RefreshPace::quietIntervalMs);

    // A tick that finds a change: the full rate from the next one on, for another second.
    const auto changeMs = ticks.back() + 100.0;
    ASSERT_TRUE (pace.isDue (changeMs));
    pace.ticked (changeMs, true);
    EXPECT_FALSE (pace.isQuiet());
    EXPECT_FALSE (pace.isDue (changeMs + 20.0));
    ticks = runFrames (pace, changeMs + 10.0, 3000.0, 10.0, false);
    EXPECT_EQ (ticks.front(), changeMs + 30.0);
    expectFullRateThenQuiet (ticks);
}

TEST (RefreshPace, AWakeUpTicksOnTheNextFrame)
{
    ui::RefreshPace pace;
    runFrames (pace, 0.0, 5000.0, 10.0, false);
    ASSERT_TRUE (pace.isQuiet());
    pace.ticked (5000.0, false);
    EXPECT_FALSE (pace.isDue (5010.0));
    pace.wake();
    EXPECT_TRUE (pace.isDue (5010.0)) << "not 100 ms later";
    EXPECT_FALSE (pace.isQuiet());
    pace.ticked (5010.0, false);
    EXPECT_TRUE (pace.isDue (5040.0)) << "the full rate again";
}

TEST (RefreshPace, HoursOfRestKeepTheQuietPace)
{
    ui::RefreshPace pace;
    for (int k = 0; k < 3'000'000; ++k)
        pace.ticked (100.0 * k, false);
    EXPECT_TRUE (pace.isQuiet());
    pace.ticked (3.0e8, true);
    EXPECT_FALSE (pace.isQuiet());
}
} // namespace
