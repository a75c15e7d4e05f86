#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** The editor's widgets look at the processor this often. */
constexpr int refreshIntervalMs = 33;

/** Stops a widget's refresh timer while the widget is not on screen (window closed, hidden or
    minimised): nothing polls or repaints then. */
inline void stopWhileHidden (const juce::Component& widget, juce::Timer& timer)
{
    if (!widget.isShowing())
        timer.stopTimer();
}

/** Called from a widget's paint: a widget that paints is on screen again, so its timer runs again. */
inline void keepRefreshing (juce::Timer& timer)
{
    if (!timer.isTimerRunning())
        timer.startTimer (refreshIntervalMs);
}
} // namespace ui
