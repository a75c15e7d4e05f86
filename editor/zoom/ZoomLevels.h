#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace morvel
{
/** The panel's zoom levels, in per cent of its design size. */
inline constexpr std::array<int, 5> zoomLevels{75, 100, 125, 150, 200};
inline constexpr int defaultZoomPercent = 100;

bool isZoomLevel (int percent) noexcept;

/** The editor's size at a zoom: the design grid times the level, rounded to whole pixels. */
juce::Rectangle<int> editorSizeAtZoom (int percent) noexcept;

/** The level nearest to a scale (1.0 is 100 %); ties go to the smaller level. */
int nearestZoomLevel (double scale) noexcept;

/** The level shown for an editor of this width: the level whose size it has, else the nearest. */
int zoomLevelForWidth (int editorWidth) noexcept;

/** One level up or down from the editor's width (the width itself may lie between levels); the end
    levels stay where they are. */
int zoomLevelStep (int editorWidth, int direction) noexcept;

/** The largest level not above wanted whose editor, with room for a window's frame, fits inside the
    screen area; the smallest level when none does. */
int largestZoomThatFits (int wanted, juce::Rectangle<int> screenArea) noexcept;
} // namespace morvel
