/*
 * Pixel loops shared by the artwork: shading an image through a callback, averaging it down, and
 * making circular noise. The shading loops go row by row and pass pixel centres, so a callback can
 * truncate its coordinates to get the column and row back.
 */
#include "PixelArt.h"

namespace morvel
{
namespace pixelart
{
void fill (juce::Image& image, const std::function<juce::Colour (float, float)>& shade)
{
    // Write-only access means the old pixels do not count; a callback that has to keep them
    // belongs in blendOver().
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            data.setPixelColour (x, y, shade ((float) x + 0.5f, (float) y + 0.5f));
}

void blendOver (juce::Image& image, const std::function<juce::Colour (float, float)>& shade)
{
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
        {
            const auto over = shade ((float) x + 0.5f, (float) y + 0.5f);
            if (over.getAlpha() != 0)
                data.setPixelColour (x, y, data.getPixelColour (x, y).overlaidWith (over));
        }
}

juce::Image boxDownsample (const juce::Image& source, int factor)
{
    // Integer division drops leftover source pixels: 100 wide with factor 3 gives 33. The factor
    // must be at least 1.
    const int width = source.getWidth() / factor, height = source.getHeight() / factor;
    juce::Image result (juce::Image::ARGB, width, height, true);
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
    const float norm = 1.0f / (float) (factor * factor);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            float a = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f;
            for (int j = 0; j < factor; ++j)
                for (int i = 0; i < factor; ++i)
                {
                    const auto c = in.getPixelColour (x * factor + i, y * factor + j);
                    const float alpha = c.getFloatAlpha();
                    a += alpha;
                    // Weighting by alpha keeps transparent pixels from darkening the edges. One
                    // opaque red and three transparent pixels give r / a = 1 and a mean alpha of
                    // 0.25: still pure red, just fainter.
                    r += c.getFloatRed() * alpha;
                    g += c.getFloatGreen() * alpha;
                    b += c.getFloatBlue() * alpha;
                }
            const float mean = a * norm;
            out.setPixelColour (x, y,
                                a > 0.0f ? juce::Colour::fromFloatRGBA (r / a, g / a, b / a, mean)
                                         : juce::Colours::transparentBlack);
        }
    return result;
}

std::vector<float> smoothNoiseRing (juce::Random& random, int length, int radius)
{
    std::vector<float> raw ((size_t) length);
    for (auto& v : raw)
        v = random.nextFloat() * 2.0f - 1.0f;

    std::vector<float> smooth ((size_t) length);
    // Dividing by the square root of the window length, not the length, keeps the noise from
    // flattening as the radius grows. Sums can then pass 1, hence the clamp.
    const float norm = 1.0f / std::sqrt ((float) (2 * radius + 1));
    for (int i = 0; i < length; ++i)
    {
        float sum = 0.0f;
        // Adding length * 4 keeps the index from going negative: i = 0, k = -1 and length 512 give
        // 2047 % 512 = 511.
        for (int k = -radius; k <= radius; ++k)
            sum += raw[(size_t) ((i + k + length * 4) % length)];
        smooth[(size_t) i] = juce::jlimit (-1.0f, 1.0f, sum * norm);
    }
    return smooth;
}
} // namespace pixelart
} // namespace morvel
