#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** The editor's widgets look at the processor this often. */
constexpr int refreshIntervalMs = 33;

/** The refresh tick of a widget that polls the processor (timerCallback). On its own the widget runs
    it from a framework timer that stops while the widget is not on screen and starts again when the
    widget next paints. The front panel instead drives all its widgets from one clock of its own. */
class RefreshTimer : public juce::Timer
{
public:
    /** From now on the ticks come from outside: the widget's own timer stops for good. */
    void driveFromOutside()
    {
        drivenFromOutside = true;
        stopTimer();
    }

protected:
    void startRefreshing()
    {
        if (!drivenFromOutside)
            startTimer (refreshIntervalMs);
    }

    /** Called from the tick: nothing polls or repaints while the widget is off screen. */
    void stopWhileHidden (const juce::Component& widget)
    {
        // Asking whether a window is minimised is a round trip to the display server: a driven widget
        // leaves that to its driver.
        if (!drivenFromOutside && !widget.isShowing())
            stopTimer();
    }

    /** Called from paint: a widget that paints is on screen again. */
    void keepRefreshing()
    {
        if (!drivenFromOutside && !isTimerRunning())
            startTimer (refreshIntervalMs);
    }

private:
    bool drivenFromOutside = false;
};
} // namespace ui
