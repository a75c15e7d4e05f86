/*
 * Converts between zoom percentages, scales and editor sizes, using the zoomLevels table and the
 * panel's design size. The searches rely on the table being in ascending order: a forward scan
 * meets the smallest match first, a reverse scan the largest. The level functions return only
 * entries of the table or the default.
 */
#include "ZoomLevels.h"

#include "../MorvelPanel.h"

#include <cmath>

namespace morvel
{
namespace
{
// What a window around the editor takes besides it: a title bar, a host's tool bar, the borders.
constexpr int frameWidth = 16;
constexpr int frameHeight = 64;
} // namespace

bool isZoomLevel (int percent) noexcept
{
    for (const int level : zoomLevels)
        if (level == percent)
            return true;
    return false;
}

juce::Rectangle<int> editorSizeAtZoom (int percent) noexcept
{
    return {juce::roundToInt (MorvelPanel::designWidth * percent / 100.0),
            juce::roundToInt (MorvelPanel::designHeight * percent / 100.0)};
}

int nearestZoomLevel (double scale) noexcept
{
    if (!std::isfinite (scale) || scale <= 0.0)
        return defaultZoomPercent;
    int best = zoomLevels.front();
    // The strict comparison keeps the earlier level on a tie: 1.125 lies 12.5 from both 100 and
    // 125, and 100 stays.
    for (const int level : zoomLevels)
        if (std::abs (level - scale * 100.0) < std::abs (best - scale * 100.0))
            best = level;
    return best;
}

int zoomLevelForWidth (int editorWidth) noexcept
{
    return nearestZoomLevel ((double) editorWidth / MorvelPanel::designWidth);
}

int zoomLevelStep (int editorWidth, int direction) noexcept
{
    // Only the sign of direction counts, and 0 steps down. Comparing widths strictly skips the
    // level the editor already has, so a step from 125 goes to 150.
    if (direction > 0)
    {
        for (const int level : zoomLevels)
            if (editorSizeAtZoom (level).getWidth() > editorWidth)
                return level;
        return zoomLevels.back();
    }
    for (auto it = zoomLevels.rbegin(); it != zoomLevels.rend(); ++it)
        if (editorSizeAtZoom (*it).getWidth() < editorWidth)
            return *it;
    return zoomLevels.front();
}

int largestZoomThatFits (int wanted, juce::Rectangle<int> screenArea) noexcept
{
    for (auto it = zoomLevels.rbegin(); it != zoomLevels.rend(); ++it)
    {
        const auto size = editorSizeAtZoom (*it);
        // The frame is added before comparing, so a 1000 by 600 editor needs a screen area of at
        // least 1016 by 664.
        if (*it <= wanted && size.getWidth() + frameWidth <= screenArea.getWidth() &&
            size.getHeight() + frameHeight <= screenArea.getHeight())
            return *it;
    }
    return zoomLevels.front();
}
} // namespace morvel
