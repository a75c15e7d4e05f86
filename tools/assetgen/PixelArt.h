#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace morvel
{
/** Per-pixel helpers for the procedural artwork. */
namespace pixelart
{
/** Writes every pixel of image from shade (x, y) evaluated at the pixel centre. */
void fill (juce::Image& image, const std::function<juce::Colour (float x, float y)>& shade);

/** Blends shade (x, y) over every pixel (source-over, shade's own alpha). */
void blendOver (juce::Image& image, const std::function<juce::Colour (float x, float y)>& shade);

/** Each output pixel the mean of a factor x factor square of source pixels (premultiplied). */
juce::Image boxDownsample (const juce::Image& source, int factor);

/** A ring of values in [-1, 1] smoothed with a circular box filter, so its ends meet. */
std::vector<float> smoothNoiseRing (juce::Random& random, int length, int radius);

/** Coverage of a pixel by a disc edge at signed distance d (positive inside): antialiased step. */
inline float coverage (float insideDistance)
{
    return juce::jlimit (0.0f, 1.0f, insideDistance + 0.5f);
}

/** Fraction-of-one alpha for Colour::withAlpha. */
inline juce::Colour mix (juce::Colour a, juce::Colour b, float t)
{
    return a.interpolatedWith (b, juce::jlimit (0.0f, 1.0f, t));
}
} // namespace pixelart
} // namespace morvel
