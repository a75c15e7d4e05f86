#pragma once

#include <juce_graphics/juce_graphics.h>

namespace morvel
{
/** The application's icon (the one the desktop entry names), for the window's title bar and task switcher. */
juce::Image standaloneIcon();
} // namespace morvel
