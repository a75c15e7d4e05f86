#include "CachedPicture.h"

#include <cmath>

namespace morvel
{
namespace ui
{
void CachedPicture::draw (juce::Graphics& g, int width, int height, const Painter& paint)
{
    if (width <= 0 || height <= 0)
        return;

    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (!(pixelScale > 0.0f) || !std::isfinite (pixelScale))
    {
        paint (g);
        return;
    }

    if (!image.isValid() || pixelScale != scale || width != cachedWidth || height != cachedHeight)
    {
        image = juce::Image (juce::Image::ARGB, juce::roundToInt (std::ceil ((float) width * pixelScale)),
                             juce::roundToInt (std::ceil ((float) height * pixelScale)), true);
        scale = pixelScale;
        cachedWidth = width;
        cachedHeight = height;
        juce::Graphics imageGraphics (image);
        imageGraphics.addTransform (juce::AffineTransform::scale (pixelScale));
        paint (imageGraphics);
    }

    // Only the parts that the repaint shows are copied, band by band: drawn whole, the image would be
    // clipped to the repaint's rectangles over every one of its rows (a repaint of the display and one of
    // the step grid lie far apart). At the image's own scale each copy is a plain blit, pixel for pixel
    // what painting would give.
    const auto shown = (g.getClipBounds().toFloat() * scale)
                           .getSmallestIntegerContainer()
                           .expanded (1)
                           .getIntersection (image.getBounds());
    constexpr int bandHeight = 64;
    for (int top = shown.getY(); top < shown.getBottom(); top += bandHeight)
    {
        const auto band = shown.withTop (top).withHeight (juce::jmin (bandHeight, shown.getBottom() - top));
        if (!g.clipRegionIntersects ((band.toFloat() / scale).getSmallestIntegerContainer()))
            continue;
        g.drawImageTransformed (image.getClippedImage (band),
                                juce::AffineTransform::translation ((float) band.getX(), (float) band.getY())
                                    .scaled (1.0f / scale));
    }
}
} // namespace ui
} // namespace morvel
