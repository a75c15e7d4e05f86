/*
 * Draws a round lamp pixel by pixel and a square button cap with gradients and rounded rectangles.
 * In both, the lit flag changes colours, glow and highlights but not the geometry, so a lit and an
 * unlit picture can replace each other in place. The lamp is built from the outside in, halo,
 * bezel, then lens, each laid over the result so far. The button is painted from back to front,
 * with the grain last.
 */
#include "Artwork.h"
#include "PixelArt.h"

namespace morvel
{
namespace artwork
{
juce::Image led (juce::Colour core, bool lit)
{
    constexpr int size = 64;
    // The halo radius stays just under the half size of 32, so the glow fades out before the image
    // border.
    constexpr float centre = size * 0.5f, lensRadius = 17.0f, bezelRadius = 21.5f, haloRadius = 31.5f;
    const juce::Colour hot = core.interpolatedWith (juce::Colour (0xfffff4d8), 0.55f);
    const juce::Colour rim = core.darker (lit ? 0.9f : 0.6f);

    juce::Image image (juce::Image::ARGB, size, size, true);
    pixelart::fill (image,
                    [&] (float x, float y)
                    {
                        const float dx = x - centre, dy = y - centre;
                        const float r = std::sqrt (dx * dx + dy * dy);

                        juce::Colour pixel = juce::Colours::transparentBlack;
                        if (lit && r < haloRadius)
                        {
                            // t is 1 at the lens edge and 0 at the halo's end; halfway, at radius
                            // 24.25, alpha is 0.55 * 0.25 = 0.14. Further in, t exceeds 1 and the
                            // clamp is needed: at the centre 0.55 * t * t is about 2.6.
                            const float t = 1.0f - (r - lensRadius) / (haloRadius - lensRadius);
                            pixel = core.withAlpha (juce::jlimit (0.0f, 1.0f, 0.55f * t * t));
                        }
                        // The extra half pixel matches coverage(), which reaches zero half a pixel
                        // outside the edge; without it the antialiased fringe would be cut off.
                        if (r < bezelRadius + 0.5f)
                        {
                            // Dark metal bezel, lit from above.
                            const float bezelShade = 0.16f + 0.10f * (-dy / bezelRadius);
                            const auto bezel = juce::Colour::fromFloatRGBA (
                                bezelShade, bezelShade * 0.95f, bezelShade * 0.9f,
                                pixelart::coverage (bezelRadius - r));
                            pixel = pixel.overlaidWith (bezel);
                        }
                        if (r < lensRadius + 0.5f)
                        {
                            // Domed lens: hot centre fading to a darker rim, a small reflection at the upper
                            // left.
                            const float t = r / lensRadius;
                            // When lit, the hot colour has turned into core at t = 0.83, and from
                            // t = 0.75 the rim colour mixes in, reaching a weight of 0.6 at the
                            // lens edge.
                            auto lens = lit ? pixelart::mix (hot, core, t * 1.2f)
                                                  .interpolatedWith (rim, std::max (0.0f, t - 0.75f) * 2.4f)
                                            : pixelart::mix (core.brighter (0.25f), rim, t);
                            const float sx = dx + 5.5f, sy = dy + 6.5f;
                            // Gaussian spot centred 5.5 pixels left of and 6.5 above the middle;
                            // the factor 1.8 squeezes it vertically into a flat ellipse.
                            const float spec = std::exp (-(sx * sx + sy * sy * 1.8f) / (lit ? 18.0f : 14.0f));
                            lens = lens.interpolatedWith (juce::Colours::white, spec * (lit ? 0.8f : 0.45f));
                            pixel = pixel.overlaidWith (lens.withAlpha (pixelart::coverage (lensRadius - r)));
                        }
                        return pixel;
                    });
    return image;
}

juce::Image stepButton (juce::Colour cap, bool lit)
{
    constexpr int size = 96;
    // RGB has no alpha channel, so the corners around the cap keep the bezel colour painted below.
    juce::Image image (juce::Image::RGB, size, size, true);
    juce::Graphics g (image);

    // Bezel well around the cap.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1c1d21), 0.0f, 0.0f, juce::Colour (0xff08090a),
                                             0.0f, (float) size, false));
    g.fillAll();

    const juce::Rectangle<float> body (9.0f, 9.0f, 78.0f, 78.0f);
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (body.translated (0.0f, 2.5f).expanded (1.5f), 11.0f);

    const auto top = cap.brighter (lit ? 0.45f : 0.3f);
    const auto bottom = cap.darker (lit ? 0.45f : 0.5f);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, body.getY(), bottom, 0.0f, body.getBottom(), false));
    g.fillRoundedRectangle (body, 10.0f);

    if (lit)
    {
        // Lamp behind a translucent cap: bright centre, soft fall-off.
        juce::ColourGradient lamp (juce::Colour (0xfffff0c8).withAlpha (0.75f), body.getCentreX(),
                                   body.getCentreY() - 4.0f, cap.withAlpha (0.0f), body.getCentreX(),
                                   body.getY() - 6.0f, true);
        // The gradient's radius is 41 pixels, from y = 44 up to y = 3, so this stop lies about 14
        // pixels from the centre.
        lamp.addColour (0.35, cap.brighter (0.6f).withAlpha (0.55f));
        g.setGradientFill (lamp);
        g.fillRoundedRectangle (body.reduced (3.0f), 8.0f);
    }

    // Rubber-like edge: light top lip, dark lower rim.
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.35f : 0.12f));
    // Trimming leaves a shape about 31 pixels high, which keeps the light lip in the upper part of
    // the cap.
    g.drawRoundedRectangle (body.reduced (2.0f).withTrimmedBottom (body.getHeight() * 0.55f), 8.0f, 1.6f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawRoundedRectangle (body, 10.0f, 2.0f);

    // A faint surface grain so the stretched cap does not look flat.
    juce::Random random (lit ? 91 : 17);
    for (int i = 0; i < 500; ++i)
    {
        g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (0.04f));
        g.fillRect (body.getX() + random.nextFloat() * body.getWidth(),
                    body.getY() + random.nextFloat() * body.getHeight(), 1.0f, 1.0f);
    }
    return image;
}
} // namespace artwork
} // namespace morvel
