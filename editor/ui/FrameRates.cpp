#include "FrameRates.h"

namespace morvel
{
namespace ui
{
bool reportsNoFrameRate (const juce::Displays::Display& display) noexcept
{
    return juce::roundToInt (display.verticalFrequencyHz.value_or (0.0)) == 0;
}

void settleFrameRates (juce::Array<juce::Displays::Display>& displays)
{
    for (auto& display : displays)
    {
        if (reportsNoFrameRate (display))
            display.verticalFrequencyHz = fallbackFrameRateHz;
        else if (*display.verticalFrequencyHz > maxFrameRateHz)
            display.verticalFrequencyHz = maxFrameRateHz;
    }
}

void settleDesktopFrameRates()
{
    // The framework offers the list only as const; it owns it and reads it again only when the display
    // settings change. The list is this module's own: a host's windows keep their rates.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    settleFrameRates (displays.displays);
}
} // namespace ui
} // namespace morvel
