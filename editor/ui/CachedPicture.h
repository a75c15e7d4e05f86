#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace morvel
{
namespace ui
{
/** A picture that does not change between paints, drawn once into an image at the pixel scale of the
    context it is shown in and copied from there on every later paint. It is drawn again only when the
    scale or the size changes (a window resize, another display) or when it is invalidated. */
class CachedPicture
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    /** Shows the picture at the origin; paint draws it in component units when the image is out of date. */
    void draw (juce::Graphics& g, int width, int height, const Painter& paint);

    void invalidate() noexcept { image = {}; }

private:
    juce::Image image;
    float scale = 0.0f;
    int cachedWidth = 0, cachedHeight = 0;
};
} // namespace ui
} // namespace morvel
