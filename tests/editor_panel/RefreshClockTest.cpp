#include "../editor_widgets/WidgetTestSupport.h"
#include "PanelTestSupport.h"

#include <thread>

using namespace morvel;

namespace panel_tests
{
namespace
{
/** The panel's clock driven by hand: frames every 10 ms (a display that reports no rate) on a clock of
    the test's own, and what the panel asks to repaint. */
class RefreshClock : public PanelFixture
{
protected:
    RefreshClock()
    {
        // The valves warm up over 2.2 s of real time; until then they have something new to show.
        std::this_thread::sleep_for (std::chrono::milliseconds (2300));
        repaints = &widget_tests::RepaintRecorder::attachTo (panel());
    }

    void frames (double durationMs, bool showing = true)
    {
        for (const auto end = nowMs + durationMs; nowMs < end; nowMs += 10.0)
            panel().onDisplayFrame (nowMs, showing);
    }

    /** Frames until the clock has been quiet for a while. */
    void settle()
    {
        frames (1500.0);
        ASSERT_TRUE (PanelInsideView::refreshPace (panel()).isQuiet());
        repaints->clear();
    }

    /** The repaints outside the valves, whose flicker never rests. */
    juce::RectangleList<int> repaintsBesideTheValves()
    {
        auto areas = repaints->areas();
        areas.subtract (panelPart<TubeBay> (panel()).getBounds());
        return areas;
    }

    double nowMs = 0.0;
    widget_tests::RepaintRecorder* repaints = nullptr;
};

TEST_F (RefreshClock, SteadyIdleRepaintsNothingButTheValvesFlickerAndTheClockSlowsDown)
{
    panel().refreshTick(); // the first tick shows everything once
    repaints->clear();

    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    int tubeFrames = 0;
    for (int k = 0; k < 20; ++k)
    {
        EXPECT_FALSE (panel().refreshTick()) << "tick " << k;
        tubeFrames += repaints->areas().isEmpty() ? 0 : 1;
        EXPECT_TRUE (repaintsBesideTheValves().isEmpty()) << "tick " << k;
        repaints->clear();
    }
    // The flicker alone shows at most 5 frames a second.
    const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - startMs;
    EXPECT_LE (tubeFrames, 1 + static_cast<int> (elapsedMs / 200.0));

    frames (1000.0);
    EXPECT_TRUE (PanelInsideView::refreshPace (panel()).isQuiet());
    EXPECT_EQ (PanelInsideView::refreshPace (panel()).intervalMs(), ui::RefreshPace::quietIntervalMs);
    EXPECT_TRUE (repaintsBesideTheValves().isEmpty());
}

TEST_F (RefreshClock, AChangeAMousePressOrARisingMeterBringsTheFullRateBack)
{
    settle();
    {
        SCOPED_TRACE ("a value the status box shows");
        setParameter ("arp_bpm", parameterValue ("arp_bpm") + 1.0f);
        frames (100.0);
        EXPECT_TRUE (repaints->areas().containsRectangle (MorvelPanel::statusBox));
        EXPECT_FALSE (PanelInsideView::refreshPace (panel()).isQuiet());
    }
    settle();
    {
        SCOPED_TRACE ("the mouse pressed on a knob");
        auto& knob = *panelKnobs (panel()).front();
        panel().mouseDown (mouseAt (knob, {5.0f, 5.0f}));
        EXPECT_FALSE (PanelInsideView::refreshPace (panel()).isQuiet());
        EXPECT_TRUE (PanelInsideView::refreshPace (panel()).isDue (nowMs))
            << "on the next frame, not 100 ms later";
    }
    settle();
    {
        SCOPED_TRACE ("sound on the output");
        const_cast<FxRack&> (processor().engine.getFxRack()).outputPeak.store (0.5f);
        frames (10.0);
        EXPECT_FALSE (PanelInsideView::refreshPace (panel()).isQuiet());
        EXPECT_FALSE (repaints->areas().isEmpty()) << "the meter rises on the next frame";
        const_cast<FxRack&> (processor().engine.getFxRack()).outputPeak.store (0.0f);
    }
}

TEST_F (RefreshClock, NothingIsPolledWhileThePanelIsNotOnScreen)
{
    settle();
    setParameter ("arp_bpm", parameterValue ("arp_bpm") + 1.0f);
    repaints->clear(); // the knob itself follows at once
    frames (1000.0, false);
    EXPECT_TRUE (repaints->areas().isEmpty());
    frames (100.0, true);
    EXPECT_TRUE (repaints->areas().containsRectangle (MorvelPanel::statusBox)) << "shown again";
}
} // namespace
} // namespace panel_tests
