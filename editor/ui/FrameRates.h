#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace morvel
{
namespace ui
{
/** On Linux every window of the framework runs a frame timer at its display's refresh rate, whether
    anything is drawn or not, and each frame wakes the message thread. The panel draws at most 30 times a
    second: a faster frame timer only costs wake-ups. */

/** The frame rate on a display that reports none: a virtual or remote display (Xvfb, VNC), whose frames
    are not a screen's refreshes. The framework would take 100 Hz. */
constexpr double fallbackFrameRateHz = 30.0;

/** The fastest frame rate a window runs at, on a screen that refreshes faster. */
constexpr double maxFrameRateHz = 60.0;

/** Whether the framework would take this display for one without a refresh rate (none, or one that
    rounds to zero). */
bool reportsNoFrameRate (const juce::Displays::Display& display) noexcept;

/** Gives each display without a refresh rate fallbackFrameRateHz and each faster than maxFrameRateHz that
    rate; other reported rates are kept. */
void settleFrameRates (juce::Array<juce::Displays::Display>& displays);

/** The same for the desktop's displays. Call it before a window is created: the window's frame timer
    reads the rate when the window is made and when its bounds change. */
void settleDesktopFrameRates();
} // namespace ui
} // namespace morvel
