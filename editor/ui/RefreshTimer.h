#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace morvel
{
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

    /** Whether a tick since the last call drew something again or found the widget still moving; a
        driver slows down while none does. */
    bool takeActivity() noexcept
    {
        const auto wasActive = active;
        active = false;
        return wasActive;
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

    /** Called from the tick when it repaints, or when the next ticks will (a meter still falling). */
    void noteActivity() noexcept { active = true; }

private:
    bool drivenFromOutside = false;
    bool active = false;
};
} // namespace ui
} // namespace morvel
