/*
 * Makes two metal surfaces, a dark tile for the panel and a brass nameplate with lettering and
 * screws. Both begin with a precomputed grain field that a per-pixel callback samples. The tile is
 * finished after that pass, while the plaque gets its border, text and screw heads drawn on top.
 * The grain must be built with the same width and height as the image, because its lookup does not
 * check bounds.
 */
#include "Artwork.h"
#include "PixelArt.h"

namespace morvel
{
namespace
{
/** Horizontal brushing: one long-streaked noise ring per row plus a slow row-to-row drift. */
struct BrushedGrain
{
    // One generator feeds the drift, then the streaks, then the grain, so changing a size or the
    // order changes all the values drawn afterwards. The streak rings wrap from right to left and
    // the drift wraps from bottom to top.
    BrushedGrain (int seed, int width, int height, int streakLength)
    {
        juce::Random random (seed);
        rowDrift = pixelart::smoothNoiseRing (random, height, 2);
        for (int y = 0; y < height; ++y)
            streaks.push_back (pixelart::smoothNoiseRing (random, width, streakLength));
        for (int i = 0; i < width * height; ++i)
            grain.push_back (random.nextFloat() * 2.0f - 1.0f);
        stride = width;
    }

    /** Roughly -1..1, mostly within +-0.5. */
    float at (int x, int y, float driftWeight, float streakWeight, float grainWeight) const
    {
        // The result cannot exceed the sum of the weights; 0.25, 0.55 and 0.12 bound it to +-0.92.
        return driftWeight * rowDrift[(size_t) y] + streakWeight * streaks[(size_t) y][(size_t) x] +
               grainWeight * grain[(size_t) (y * stride + x)];
    }

    std::vector<float> rowDrift;
    std::vector<std::vector<float>> streaks;
    std::vector<float> grain;
    int stride = 0;
};

void drawScrewHead (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
{
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (centre.x - radius + 0.8f, centre.y - radius + 1.4f, radius * 2.0f, radius * 2.0f);

    // The radial gradient starts up and left of the middle, which makes the flat disc look domed.
    juce::ColourGradient head (juce::Colour (0xffe6d3a0), centre.x - radius * 0.5f, centre.y - radius * 0.6f,
                               juce::Colour (0xff5e4a26), centre.x + radius * 0.7f, centre.y + radius * 0.8f,
                               true);
    g.setGradientFill (head);
    g.fillEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
    g.setColour (juce::Colour (0xff3b2d16));
    g.drawEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f, 0.8f);

    juce::Path slot;
    slot.addRoundedRectangle (-radius * 0.78f, -radius * 0.13f, radius * 1.56f, radius * 0.26f,
                              radius * 0.1f);
    // The slot is built around the origin, so it has to be rotated first and moved second; the
    // other way round it would swing about the image's corner.
    slot.applyTransform (juce::AffineTransform::rotation (slotAngle).translated (centre));
    g.setColour (juce::Colour (0xff2a1f0e));
    g.fillPath (slot);
}

void drawEngravedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                       const juce::Font& font, juce::Justification justification)
{
    g.setFont (font);
    // The pale copy goes down first, 1.6 pixels lower, and the dark text covers most of it. What
    // remains is a light lower edge that makes the letters look sunk in.
    g.setColour (juce::Colour (0xffeedcaa).withAlpha (0.55f));
    g.drawText (text, box.translated (0.0f, 1.6f), justification, false);
    g.setColour (juce::Colour (0xff3a2a12));
    g.drawText (text, box, justification, false);
}
} // namespace

namespace artwork
{
juce::Image brushedPanel()
{
    constexpr int size = 512;
    const BrushedGrain grain (1201, size, size, 28);
    // Left uncleared, since fill() writes all its pixels.
    juce::Image image (juce::Image::RGB, size, size, false);
    pixelart::fill (
        image,
        [&] (float fx, float fy)
        {
            const int x = (int) fx, y = (int) fy;
            // Slow bands whose periods divide the tile, so neighbouring tiles meet without seams.
            const float band = 0.6f * std::sin (juce::MathConstants<float>::twoPi * fy * 3.0f / (float) size);
            // With the grain bounded to +-0.92, v stays between about 16 and 34 of 255, so no
            // clamp is needed.
            const float v = 25.0f + band + 9.0f * grain.at (x, y, 0.25f, 0.55f, 0.12f);
            return juce::Colour::fromFloatRGBA (v / 255.0f, v / 255.0f, (v + 2.0f) / 255.0f, 1.0f);
        });
    return image;
}

juce::Image brassPlaque()
{
    constexpr int width = 560, height = 224;
    constexpr float corner = 26.0f, bevel = 7.0f;
    const BrushedGrain grain (7331, width, height, 40);

    juce::Image image (juce::Image::ARGB, width, height, true);
    pixelart::fill (
        image,
        [&] (float fx, float fy)
        {
            // Signed distance to the rounded outline (positive inside).
            const float qx = std::max (std::abs (fx - width * 0.5f) - (width * 0.5f - corner), 0.0f);
            const float qy = std::max (std::abs (fy - height * 0.5f) - (height * 0.5f - corner), 0.0f);
            // qx and qy are zero away from the corners. At (5, 112) qx is 21, so inside = 26 - 21
            // = 5; at (0.5, 0.5) both are 25.5, and inside is about -10, which is transparent.
            const float inside = corner - std::sqrt (qx * qx + qy * qy);
            const float edgeDistance =
                std::min ({fx, fy, (float) width - fx, (float) height - fy, std::max (inside, 0.0f) + 0.0f});
            const float alpha = pixelart::coverage (inside);
            if (alpha <= 0.0f)
                return juce::Colours::transparentBlack;

            // Brass: lighter towards the top, brushed horizontally.
            float shade = 1.10f - 0.22f * (fy / (float) height);
            shade += 0.09f * grain.at ((int) fx, (int) fy, 0.3f, 0.6f, 0.15f);
            if (edgeDistance < bevel) // bevelled rim: light from the upper left
            {
                const float t = 1.0f - edgeDistance / bevel;
                // Positive in the upper left, negative in the lower right. At the middle of the
                // top edge it is 0.5, adding 0.25 to the shade at the outline; at the middle of
                // the bottom edge it takes 0.25 away.
                const float facing =
                    (fy < height * 0.5f ? 1.0f : -1.0f) * (std::abs (fy - height * 0.5f) / height) +
                    (fx < width * 0.5f ? 0.4f : -0.4f) * (std::abs (fx - width * 0.5f) / width);
                shade += 0.5f * t * facing;
            }
            // The clamp matters on the bright bevel: red passes 1 once shade exceeds 255 / 186,
            // about 1.37.
            const float r = juce::jlimit (0.0f, 1.0f, 186.0f / 255.0f * shade);
            const float gr = juce::jlimit (0.0f, 1.0f, 156.0f / 255.0f * shade);
            const float b = juce::jlimit (0.0f, 1.0f, 96.0f / 255.0f * shade * 0.97f);
            return juce::Colour::fromFloatRGBA (r, gr, b, alpha);
        });

    // Drawing has to follow the per-pixel pass, which would overwrite it.
    juce::Graphics g (image);
    const auto plate = image.getBounds().toFloat();

    // Engraved double border.
    g.setColour (juce::Colour (0xff5a4420).withAlpha (0.8f));
    g.drawRoundedRectangle (plate.reduced (15.0f), corner - 12.0f, 1.6f);
    g.setColour (juce::Colour (0xffeedcaa).withAlpha (0.45f));
    g.drawRoundedRectangle (plate.reduced (15.0f).translated (0.0f, 1.4f), corner - 12.0f, 1.0f);

    const auto sans = juce::Font::getDefaultSansSerifFontName();
    drawEngravedText (g, "morvel one", {40.0f, 44.0f, 480.0f, 96.0f},
                      juce::Font (sans, 86.0f, juce::Font::bold), juce::Justification::centred);
    drawEngravedText (g, "POLYPHONIC  ACID  SYNTHESIZER", {40.0f, 140.0f, 480.0f, 26.0f},
                      juce::Font (sans, 21.0f, juce::Font::bold), juce::Justification::centred);
    drawEngravedText (g, "MORVEL AUDIO", {40.0f, 170.0f, 480.0f, 20.0f},
                      juce::Font (sans, 15.0f, juce::Font::bold), juce::Justification::centred);

    // Heads of radius 8 at this inset span 22 to 38 pixels from the edge, between the border at 15
    // and the text boxes at 40.
    const float inset = 30.0f;
    drawScrewHead (g, {inset, inset}, 8.0f, 0.6f);
    drawScrewHead (g, {width - inset, inset}, 8.0f, 2.1f);
    drawScrewHead (g, {inset, height - inset}, 8.0f, 1.3f);
    drawScrewHead (g, {width - inset, height - inset}, 8.0f, 0.2f);
    return image;
}
} // namespace artwork
} // namespace morvel
