// The X server's resource database is read through the framework's own X11 connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "DesktopScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace morvel
{
// The text must be a single digit from 1 to 8 once trimmed, so "0", "1.5" and "10" all give none
// and let the next source decide.
std::optional<double> scaleFromGdkScale (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || trimmed.length() > 1 || !trimmed.containsOnly ("12345678"))
        return std::nullopt;
    return (double) trimmed.getIntValue();
}

std::optional<double> scaleFromXResources (const juce::String& resources)
{
    // The first line named exactly Xft.dpi decides. If its value is unusable the search ends
    // there, without trying later lines.
    for (const auto& line : juce::StringArray::fromLines (resources))
    {
        const auto colon = line.indexOfChar (':');
        if (colon < 0 || line.substring (0, colon).trim() != "Xft.dpi")
            continue;
        const auto value = line.substring (colon + 1).trim();
        // Allowing only digits and dots keeps out signs, exponents and units before the text is
        // parsed.
        if (value.isEmpty() || !value.containsOnly ("0123456789.") || value.length() > 8)
            return std::nullopt;
        const auto dpi = value.getDoubleValue();
        // The limits bound the result to 0.5..5; a value of 144, for example, gives 1.5.
        if (!std::isfinite (dpi) || dpi < 48.0 || dpi > 480.0)
            return std::nullopt;
        return dpi / 96.0;
    }
    return std::nullopt;
}

double desktopScaleFrom (const juce::String& gdkScale, const juce::String& xResources, double frameworkScale)
{
    if (const auto scale = scaleFromGdkScale (gdkScale))
        return *scale;
    if (const auto scale = scaleFromXResources (xResources))
        return *scale;
    // With this fallback the result is finite and above 0 whatever the three sources hold.
    return std::isfinite (frameworkScale) && frameworkScale > 0.0 ? frameworkScale : 1.0;
}

namespace
{
juce::String xResourceDatabase()
{
#if JUCE_LINUX || JUCE_BSD
    // An existing connection is used but none is opened; without one the text is empty, which
    // reads as no setting.
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return {};
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    // The database is a property of the default screen's root window. Its length limit counts
    // 32-bit units, and the false argument leaves the property in place after reading.
    const juce::XWindowSystemUtilities::GetXProperty property (
        display, x11->xRootWindow (display, x11->xDefaultScreen (display)), XA_RESOURCE_MANAGER, 0, 65536,
        false, XA_STRING);
    // Format 8 means the items are single bytes; only then is numItems the length of the text.
    if (!property.success || property.data == nullptr || property.actualFormat != 8)
        return {};
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (property.data), (int) property.numItems);
#else
    return {};
#endif
}
} // namespace

double frameworkDisplayScale()
{
    // Both factors enlarge a window, so they are multiplied; without a display the first counts as
    // 1.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const double displayScale = display != nullptr ? display->scale : 1.0;
    return displayScale * (double) juce::Desktop::getInstance().getGlobalScaleFactor();
}

double currentDesktopScale()
{
    return desktopScaleFrom (juce::SystemStats::getEnvironmentVariable ("GDK_SCALE", {}), xResourceDatabase(),
                             frameworkDisplayScale());
}
} // namespace morvel
