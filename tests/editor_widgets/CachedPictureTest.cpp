#include "../../editor/ui/CachedPicture.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace
{
void paintSomething (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colours::orange, 0.0f, 0.0f, juce::Colours::darkred,
                                             200.0f, 150.0f, false));
    g.fillRoundedRectangle (3.0f, 3.0f, 194.0f, 144.0f, 9.0f);
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.drawEllipse (40.5f, 30.5f, 120.0f, 70.0f, 2.5f);
}

/** What a paint through the picture and a direct paint leave in an image, at a scale and a clip. */
juce::Image paintClipped (float scale, const juce::RectangleList<int>& clip, ui::CachedPicture* picture)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (200 * scale), juce::roundToInt (150 * scale),
                       true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.reduceClipRegion (clip);
    if (picture != nullptr)
        picture->draw (g, 200, 150, paintSomething);
    else
        paintSomething (g);
    return image;
}

// A repaint shows through the picture exactly what painting the whole would have drawn there, however
// small or scattered its rectangles, at any scale, and nothing beyond them.
TEST (CachedPicture, ACopyShowsWhatPaintingWouldInEveryRepaintedRectangle)
{
    struct Case
    {
        const char* what;
        juce::RectangleList<int> clip;
    };
    juce::RectangleList<int> scattered;
    scattered.add ({10, 5, 30, 12});
    scattered.add ({150, 120, 45, 28});
    scattered.add ({90, 70, 3, 3});
    const Case cases[] = {{"everything", juce::RectangleList<int> ({0, 0, 200, 150})},
                          {"one band", juce::RectangleList<int> ({20, 60, 170, 8})},
                          {"far apart", scattered}};
    for (const auto scale : {1.0f, 1.5f, 2.0f})
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.what << " at " << scale);
            ui::CachedPicture picture;
            paintClipped (scale, juce::RectangleList<int> ({0, 0, 1, 1}), &picture); // cached elsewhere first
            const auto copied = paintClipped (scale, c.clip, &picture);
            const auto whole = paintClipped (scale, juce::RectangleList<int> ({0, 0, 200, 150}), nullptr);
            // Pixels wholly inside the rectangles show the picture; pixels wholly outside stay empty.
            juce::RectangleList<int> inside, near;
            for (const auto& r : c.clip)
            {
                inside.add ((r.toFloat() * scale).reduced (1.0f).getSmallestIntegerContainer());
                near.add ((r.toFloat() * scale).expanded (1.0f).getSmallestIntegerContainer());
            }
            int differing = 0;
            for (int y = 0; y < copied.getHeight(); ++y)
                for (int x = 0; x < copied.getWidth(); ++x)
                {
                    if (inside.containsPoint ({x, y}))
                        differing += copied.getPixelAt (x, y) != whole.getPixelAt (x, y) ? 1 : 0;
                    else if (!near.containsPoint ({x, y}))
                        differing += copied.getPixelAt (x, y) != juce::Colours::transparentBlack ? 1 : 0;
                }
            EXPECT_EQ (differing, 0);
        }
}
} // namespace
