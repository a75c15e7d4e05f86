/*
 * Paints a chassis with two glass valves whose glow follows one heat value. Heat acts as a blend
 * amount and as an alpha, never on the geometry, so pictures for different heats line up exactly.
 * The chassis is shaded per pixel first; a darker strip follows along the bottom, and then, for
 * each valve, its spilled light and the valve itself. Within a valve the order runs from the
 * socket through the glass interior to the reflections and the outline.
 */
#include "Artwork.h"
#include "PixelArt.h"

namespace morvel
{
namespace
{
constexpr int bayWidth = 588, bayHeight = 262;

/** One valve: glass envelope, anode plates, heater windows, getter and socket. */
void drawValve (juce::Graphics& g, float cx, float heat)
{
    const float h = (float) bayHeight;
    // About 54 pixels. Widths below are multiples of this and most heights are fractions of the
    // bay height, so the parts keep their relation when one of them is changed.
    const float halfWidth = 0.092f * bayWidth;
    const float glassTop = 0.05f * h, glassBottom = 0.88f * h;
    const juce::Colour filament (0xffff8a1f);

    // Socket and its shadow on the chassis.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (cx - halfWidth * 1.35f, 0.9f * h, halfWidth * 2.7f, 0.1f * h);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2b2622), cx - halfWidth, 0.0f,
                                             juce::Colour (0xff0c0a09), cx + halfWidth, 0.0f, false));
    g.fillRoundedRectangle (cx - halfWidth * 1.08f, 0.84f * h, halfWidth * 2.16f, 0.12f * h, 5.0f);

    juce::Path glass;
    glass.startNewSubPath (cx - halfWidth, glassBottom);
    glass.lineTo (cx - halfWidth, glassTop + halfWidth);
    // The two curves take the top corners of the envelope as control points and meet at the
    // centre, forming a dome that starts one half width below the top.
    glass.quadraticTo (cx - halfWidth, glassTop, cx, glassTop);
    glass.quadraticTo (cx + halfWidth, glassTop, cx + halfWidth, glassTop + halfWidth);
    glass.lineTo (cx + halfWidth, glassBottom);
    glass.closeSubPath();

    // The dark inside seen through the glass, warmed by the heaters.
    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xff17100c).interpolatedWith (juce::Colour (0xff4a2410), heat),
                              cx, 0.6f * h, juce::Colour (0xff0b0807), cx - halfWidth, 0.6f * h, true));
    // The gradient is radial and reaches its dark end one half width from the centre, so the
    // warmth is a round patch and the glass above and below it stays dark.
    g.fillPath (glass);

    // Getter flash: a silvered cap at the top of the envelope.
    g.saveState();
    // From here to restoreState() drawing is confined to the glass, which lets plain rectangles
    // take on the curve of the dome.
    g.reduceClipRegion (glass);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6d6a66), cx - halfWidth * 0.4f,
                                             glassTop + 6.0f, juce::Colour (0xff1d1a18), cx + halfWidth,
                                             glassTop + halfWidth * 0.9f, false));
    g.fillRect (cx - halfWidth, glassTop, halfWidth * 2.0f, halfWidth * 0.62f);

    // Mica spacer and the anode plates.
    g.setColour (juce::Colour (0xff9c8e7c).withAlpha (0.55f));
    g.fillRect (cx - halfWidth * 0.85f, 0.30f * h, halfWidth * 1.7f, 2.5f);
    g.fillRect (cx - halfWidth * 0.85f, 0.86f * h - 6.0f, halfWidth * 1.7f, 2.5f);

    const float plateWidth = halfWidth * 1.25f;
    const float plateTop = 0.32f * h, plateBottom = 0.84f * h;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3c3835), cx - plateWidth * 0.5f, 0.0f,
                                             juce::Colour (0xff151312), cx + plateWidth * 0.5f, 0.0f, false));
    g.fillRect (cx - plateWidth * 0.5f, plateTop, plateWidth, plateBottom - plateTop);

    // Heater windows between the plates at the two filament heights.
    for (const float fy : {0.443f * h, 0.754f * h})
    {
        // The window is about 24 by 37 pixels, centred on the filament height.
        const juce::Rectangle<float> window (cx - plateWidth * 0.18f, fy - 0.07f * h, plateWidth * 0.36f,
                                             0.14f * h);
        g.setColour (juce::Colour (0xff090706));
        g.fillRect (window);
        if (heat > 0.0f)
        {
            juce::ColourGradient glowing (juce::Colour (0xffffe0a8).withAlpha (heat), cx, fy,
                                          filament.withAlpha (0.0f), cx, fy + 0.16f * h, true);
            // The gradient reaches about 42 pixels, so this stop sits near 13. Beyond it the
            // orange fades out over the plates around the window.
            glowing.addColour (0.3, filament.withAlpha (0.85f * heat));
            g.setGradientFill (glowing);
            // The ellipse is wider than the window, which lets the glow spill onto the plates. It
            // ends about 39 pixels above and below the filament, where the gradient has almost
            // faded out.
            g.fillEllipse (window.expanded (plateWidth * 0.3f, 0.08f * h));
        }
        // The filament wire itself.
        g.setColour (juce::Colour (0xff3a2a20).interpolatedWith (juce::Colour (0xfffff2d0), heat));
        g.fillRect (cx - 1.0f, window.getY() + 2.0f, 2.0f, window.getHeight() - 4.0f);
    }

    // Glass sheen: a narrow reflection on the left, a fainter one on the right, warm when glowing.
    const auto sheen = juce::Colours::white.interpolatedWith (juce::Colour (0xffffc080), heat * 0.6f);
    // Left of the gradient's start the colour holds at 0.34 alpha; it then fades to nothing
    // towards the middle, so the strip has no hard inner edge.
    g.setGradientFill (juce::ColourGradient (sheen.withAlpha (0.34f), cx - halfWidth * 0.72f, 0.0f,
                                             sheen.withAlpha (0.0f), cx - halfWidth * 0.38f, 0.0f, false));
    g.fillRect (cx - halfWidth * 0.86f, glassTop + halfWidth * 0.4f, halfWidth * 0.5f,
                glassBottom - glassTop - halfWidth * 0.5f);
    g.setGradientFill (juce::ColourGradient (sheen.withAlpha (0.14f), cx + halfWidth * 0.78f, 0.0f,
                                             sheen.withAlpha (0.0f), cx + halfWidth * 0.55f, 0.0f, false));
    g.fillRect (cx + halfWidth * 0.5f, glassTop + halfWidth * 0.5f, halfWidth * 0.4f,
                glassBottom - glassTop - halfWidth * 0.7f);
    // The clip must be lifted before the outline is stroked, or the outer half of its width would
    // be cut away.
    g.restoreState();

    g.setColour (juce::Colour (0xffb8b0a4).withAlpha (0.35f));
    g.strokePath (glass, juce::PathStrokeType (1.6f));
}
} // namespace

namespace artwork
{
// Heat has to lie within 0 to 1, since it is used directly as an alpha and as a blend weight.
juce::Image valves (float heat)
{
    juce::Image image (juce::Image::RGB, bayWidth, bayHeight, true);

    // Dark brown chassis with a brushed finish; warmer when the valves light it.
    juce::Random random (5150);
    std::vector<std::vector<float>> streaks;
    for (int y = 0; y < bayHeight; ++y)
        streaks.push_back (pixelart::smoothNoiseRing (random, bayWidth, 22));
    pixelart::fill (image,
                    [&] (float x, float y)
                    {
                        // v falls from about 1 at the top to 0.65 at the bottom, with streaks
                        // adding or taking up to 0.08. The colour factors are small, so the
                        // channels stay well within range.
                        const float v =
                            1.0f - 0.35f * (y / bayHeight) + 0.08f * streaks[(size_t) y][(size_t) x];
                        return juce::Colour::fromFloatRGBA (0.17f * v, 0.11f * v, 0.075f * v, 1.0f);
                    });

    juce::Graphics g (image);
    const float h = (float) bayHeight;
    // The strip starts at 0.88 of the height, where the glass ends, so the sockets straddle its
    // upper edge.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1a120d), 0.0f, 0.88f * h,
                                             juce::Colour (0xff0a0706), 0.0f, h, false));
    g.fillRect (0.0f, 0.88f * h, (float) bayWidth, 0.12f * h);

    for (const float cx : {0.343f * bayWidth, 0.653f * bayWidth})
    {
        if (heat > 0.0f)
        {
            // Light spilling onto the chassis behind the glass.
            juce::ColourGradient spill (juce::Colour (0xffff7a14).withAlpha (0.45f * heat), cx, 0.6f * h,
                                        juce::Colour (0xffff7a14).withAlpha (0.0f), cx + 0.26f * bayWidth,
                                        0.6f * h, true);
            g.setGradientFill (spill);
            // The fill covers the whole image, so the second valve's light also falls on the
            // first, already drawn one. The centres are 182 pixels apart and the light reaches
            // 153, which touches the near side of the first glass.
            g.fillRect (image.getBounds().toFloat());
        }
        drawValve (g, cx, heat);
    }
    return image;
}
} // namespace artwork
} // namespace morvel
