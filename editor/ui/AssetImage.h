#pragma once

#include <juce_graphics/juce_graphics.h>

namespace morvel
{
namespace ui
{
/** The embedded front-panel image with the given resource name (file name with '.' as '_', for
    example "btn_red_jpg"), decoded once per process and kept until exit. An image that is missing
    or fails to decode comes back null, which draws nothing. Message thread only. */
juce::Image assetImage (const char* resourceName);

/** Draws an image stretched into the area with high-quality resampling; a null image draws nothing. */
void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area);
} // namespace ui
} // namespace morvel
