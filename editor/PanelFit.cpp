/*
 * Fits the fixed-ratio panel into a window of another shape, while the constrainer limits width
 * and height independently.
 */
#include "PanelFit.h"

#include <cmath>

namespace morvel
{
PanelPlacement fitPanel (int windowWidth, int windowHeight, int designWidth, int designHeight)
{
    // An empty size gives scale 1 at the origin and avoids dividing by zero.
    if (windowWidth <= 0 || windowHeight <= 0 || designWidth <= 0 || designHeight <= 0)
        return {};

    const auto byWidth = (float) windowWidth / (float) designWidth;
    // Sizes at the design ratio are rounded to whole pixels: the width alone gives the scale there.
    if (std::abs ((float) designHeight * byWidth - (float) windowHeight) <= 1.0f)
        return {byWidth, 0, 0};

    // The tighter direction decides: 1500 x 730 for a 1200 x 730 design gives scale 1 and x 150.
    const auto scale = juce::jmin (byWidth, (float) windowHeight / (float) designHeight);
    return {scale, juce::roundToInt (((float) windowWidth - (float) designWidth * scale) / 2.0f),
            juce::roundToInt (((float) windowHeight - (float) designHeight * scale) / 2.0f)};
}

void PanelBoundsConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>&,
                                          const juce::Rectangle<int>&, bool, bool, bool, bool)
{
    // Only the size changes; the position stays.
    bounds.setSize (juce::jlimit (getMinimumWidth(), getMaximumWidth(), bounds.getWidth()),
                    juce::jlimit (getMinimumHeight(), getMaximumHeight(), bounds.getHeight()));
}
} // namespace morvel
