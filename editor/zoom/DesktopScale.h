#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace morvel
{
/** GDK_SCALE as the toolkits read it: a whole factor from 1 to 8; anything else is no setting. */
std::optional<double> scaleFromGdkScale (const juce::String& text);

/** Xft.dpi from the X resource database's text (lines "name:\tvalue"), divided by the 96 dots per inch
    of scale 1; none when the resource is missing or not a number from 48 to 480. */
std::optional<double> scaleFromXResources (const juce::String& resources);

/** The scale the desktop asks for: GDK_SCALE where the user set it, else Xft.dpi, else the scale the
    framework reports for the display. */
double desktopScaleFrom (const juce::String& gdkScale, const juce::String& xResources, double frameworkScale);

/** The same for this session: the environment, the X server's resource database and the main display. */
double currentDesktopScale();

/** The scale the framework already applies to windows on the main display (1 in plug-ins). */
double frameworkDisplayScale();
} // namespace morvel
