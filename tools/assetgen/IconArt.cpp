#include "Artwork.h"
#include "PixelArt.h"

namespace morvel
{
namespace
{
/** The icon composed at an arbitrary pixel size: a rounded tile of the panel's brushed metal with the
    bronze knob in the middle and a lit amber lamp at its upper right. */
juce::Image composeIcon (int size)
{
    const float s = (float) size;
    const auto tile = juce::Rectangle<float> (s, s).reduced (s * 0.04f);
    const float corner = s * 0.18f;

    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    juce::Path outline;
    outline.addRoundedRectangle (tile, corner);
    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (outline);
        g.setFillType (juce::FillType (artwork::brushedPanel(), juce::AffineTransform::scale (s / 512.0f)));
        g.fillRect (tile);
        // A faint light from the top, so the tile reads as a raised plate.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.10f), 0.0f, tile.getY(),
                                                 juce::Colours::black.withAlpha (0.25f), 0.0f,
                                                 tile.getBottom(), false));
        g.fillRect (tile);
    }
    g.setColour (juce::Colour (0xff5e4a26));
    g.strokePath (outline, juce::PathStrokeType (std::max (1.0f, s * 0.012f)));

    const auto knobArea = tile.withSizeKeepingCentre (s * 0.66f, s * 0.66f).translated (0.0f, s * 0.03f);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillEllipse (knobArea.translated (s * 0.012f, s * 0.025f));
    g.setOpacity (1.0f); // images are drawn with the current colour's opacity
    g.drawImage (artwork::bronzeKnob(), knobArea);

    const float lamp = s * 0.22f;
    g.drawImage (artwork::led (juce::Colour (0xffffb020), true),
                 juce::Rectangle<float> (lamp, lamp)
                     .withPosition (tile.getRight() - lamp * 1.05f, tile.getY() + lamp * 0.05f));
    return image;
}
} // namespace

namespace artwork
{
juce::Image appIcon (int size)
{
    // Drawn at (about) 256 pixels or more and averaged down, so small sizes stay clean.
    const int factor = std::max (1, (256 + size - 1) / size);
    return pixelart::boxDownsample (composeIcon (size * factor), factor);
}
} // namespace artwork
} // namespace morvel
