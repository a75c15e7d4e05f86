#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace morvel
{
namespace ui
{
/** The frame rate a window runs at on a display that reports none. */
constexpr double fallbackFrameRateHz = 60.0;

/** Whether the framework would take this display for one without a refresh rate (none, or one that
    rounds to zero). */
bool reportsNoFrameRate (const juce::Displays::Display& display) noexcept;

/** Gives each display without a refresh rate fallbackFrameRateHz; a reported rate is kept. */
void fillMissingFrameRates (juce::Array<juce::Displays::Display>& displays);

/** The same for the desktop's displays. Call it before a window is created: the window's frame timer
    reads the rate when the window is made and when its bounds change. */
void fillMissingDesktopFrameRates();
} // namespace ui
} // namespace morvel
