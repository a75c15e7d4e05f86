#include "FrameRateFallback.h"

namespace morvel
{
namespace ui
{
bool reportsNoFrameRate (const juce::Displays::Display& display) noexcept
{
    return juce::roundToInt (display.verticalFrequencyHz.value_or (0.0)) == 0;
}

void fillMissingFrameRates (juce::Array<juce::Displays::Display>& displays)
{
    for (auto& display : displays)
        if (reportsNoFrameRate (display))
            display.verticalFrequencyHz = fallbackFrameRateHz;
}

void fillMissingDesktopFrameRates()
{
    // On Linux every window runs a frame timer at its display's refresh rate, and at 100 Hz where the
    // display reports none (a virtual or remote display): each frame wakes the message thread. The
    // panel draws at most 30 times a second, so 60 frames are plenty. The framework offers the list
    // only as const; it owns it and reads it again only when the display settings change.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    fillMissingFrameRates (displays.displays);
}
} // namespace ui
} // namespace morvel
