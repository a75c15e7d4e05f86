/*
 * Paints the knob in a single per-pixel pass. Distance from the centre picks the zone (skirt,
 * groove or cap), the angle around it sets the light, and the resulting shade scales one bronze
 * base colour. The noise ring is built before the pass and only read during it, and its fixed seed
 * makes repeated runs give the same rings.
 */
#include "Artwork.h"
#include "PixelArt.h"

namespace morvel
{
namespace artwork
{
juce::Image bronzeKnob()
{
    constexpr int size = 256;
    constexpr float centre = size * 0.5f, outerRadius = 124.0f, capRadius = 96.0f;
    constexpr float pi = juce::MathConstants<float>::pi;
    const juce::Colour bronze (0xff94826a);
    const juce::Colour mark (0xffece2c8);

    juce::Random random (4077);
    // The cap ends at radius 93.5, which is index 374, so 512 entries cover it.
    const auto spinRings = pixelart::smoothNoiseRing (random, 512, 1); // indexed by radius in quarter pixels

    juce::Image image (juce::Image::ARGB, size, size, true);
    pixelart::fill (
        image,
        [&] (float x, float y)
        {
            const float dx = x - centre, dy = y - centre;
            const float r = std::sqrt (dx * dx + dy * dy);
            const float alpha = pixelart::coverage (outerRadius - r);
            if (alpha <= 0.0f)
                return juce::Colours::transparentBlack;

            const float angle = std::atan2 (dx, -dy);                 // clockwise from 12 o'clock
            const float towardsLight = std::cos (angle + pi * 0.25f); // light from the upper left
            float shade;
            if (r > capRadius + 1.5f)
            {
                // Knurled skirt, sloping outwards: lit on the upper-left side, ridges all round.
                const float ridge = 0.5f + 0.5f * std::cos (angle * 60.0f);
                const float slope = (r - capRadius) / (outerRadius - capRadius);
                // At the outer edge slope is 1: the light term keeps 60 % of its weight and 0.18
                // is taken off, so the rim turns darker.
                shade = 0.70f + 0.16f * ridge + 0.22f * towardsLight * (1.0f - 0.4f * slope) -
                        0.18f * slope * slope;
                // Returning here skips the shading, so the mark stays one flat colour from radius
                // 100 to 120, six pixels wide.
                if (std::abs (dx) < 3.2f && dy < 0.0f && r > capRadius + 4.0f && r < outerRadius - 4.0f)
                    return mark.withAlpha (alpha);
            }
            else if (r > capRadius - 2.5f)
            {
                shade = 0.35f; // groove between cap and skirt
            }
            else
            {
                // Spun cap: concentric fine rings and the bow-tie sheen of turned metal.
                const float ring = spinRings[(size_t) juce::jlimit (0, 511, (int) (r * 4.0f))];
                // The doubled angle gives two bright lobes, at the upper right and lower left,
                // with darker ones between.
                const float sheen = std::cos (2.0f * (angle - pi * 0.25f));
                shade = 0.92f + 0.16f * sheen + 0.05f * ring + 0.08f * towardsLight * (r / capRadius);
                if (r < 6.0f)
                    shade -= 0.12f * (1.0f - r / 6.0f); // centre dimple
            }

            const auto lit =
                juce::Colour::fromFloatRGBA (juce::jlimit (0.0f, 1.0f, bronze.getFloatRed() * shade),
                                             juce::jlimit (0.0f, 1.0f, bronze.getFloatGreen() * shade),
                                             juce::jlimit (0.0f, 1.0f, bronze.getFloatBlue() * shade), alpha);
            return lit;
        });
    return image;
}
} // namespace artwork
} // namespace morvel
