#include "TubeBay.h"

#include "AssetImage.h"
#include "Colours.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace morvel
{
namespace
{
constexpr double warmUpSeconds = 2.2;

/** The alpha byte of fraction k of the glow, rounded half to even. */
juce::uint8 glowAlpha (float glow, float k)
{
    const auto fraction = glow * k;
    if (fraction <= 0.0f)
        return 0;
    if (fraction >= 1.0f)
        return 255;
    return static_cast<juce::uint8> (std::nearbyint (fraction * 255.0f));
}
/** The glow of the warm-up and the drive, before the flicker. */
double warmGlow (double secondsSinceOpen, float tubeGlow) noexcept
{
    const auto a = juce::jlimit (0.0, 1.0, secondsSinceOpen / warmUpSeconds);
    const auto warm = a * a * (3.0 - 2.0 * a);
    const auto drive = std::isfinite (tubeGlow) ? juce::jlimit (0.0f, 1.0f, tubeGlow) : 0.0f;
    return warm * (drive * 0.58 + 0.42);
}
} // namespace

TubeBay::TubeBay (const ui::DisplayValues& valuesToShow)
    : values (valuesToShow), createdAtMs (juce::Time::getMillisecondCounterHiRes())
{
    startRefreshing();
}

TubeBay::~TubeBay()
{
    stopTimer();
}

void TubeBay::timerCallback()
{
    stopWhileHidden (*this);
    // The glow moves (warm-up, flicker, drive) far more finely than a picture can show: a frame is
    // drawn only when the hot picture's opacity byte changes. The warm-up and the drive show at up to
    // 10 frames a second; the flicker alone, whose swell spans a few shades a second, at 5, and it
    // counts as no change to the panel's clock, so the valves at rest let the panel slow down.
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto seconds = (now - createdAtMs) * 0.001;
    const auto drive = values.tubeGlow();
    const auto steadyShade = shadeOf (steadyGlowLevel (seconds, drive));
    const auto steadyMoved = steadyShade != shownSteadyShade;
    if (steadyMoved)
        noteActivity();
    if (shownShade >= 0 && now - shownAtMs < (steadyMoved ? minFrameIntervalMs : minFlickerIntervalMs))
        return;
    shownSteadyShade = steadyShade;
    const auto shade = shadeOf (glowLevel (seconds, drive));
    if (shade != shownShade)
    {
        shownShade = shade;
        shownAtMs = now;
        repaint();
    }
}

float TubeBay::currentGlow() const
{
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - createdAtMs) * 0.001;
    return glowLevel (seconds, values.tubeGlow());
}

int TubeBay::shadeOf (float glow) noexcept
{
    return juce::roundToInt (juce::jlimit (0.0f, 1.0f, glow) * 255.0f);
}

float TubeBay::steadyGlowLevel (double secondsSinceOpen, float tubeGlow) noexcept
{
    return juce::jlimit (0.0f, 1.0f, static_cast<float> (warmGlow (secondsSinceOpen, tubeGlow)));
}

float TubeBay::glowLevel (double secondsSinceOpen, float tubeGlow) noexcept
{
    const auto t = secondsSinceOpen;
    const auto flicker =
        1.0 + 0.022 * std::sin (6.9 * t) + 0.014 * std::sin (17.3 * t + 1.3) + 0.008 * std::sin (41.0 * t);
    return juce::jlimit (0.0f, 1.0f, static_cast<float> (warmGlow (t, tubeGlow) * flicker));
}

void TubeBay::paint (juce::Graphics& g)
{
    keepRefreshing();
    const auto shade = shadeOf (currentGlow());
    g.setOpacity (1.0f);
    frameFor (shade).draw (g, getWidth(), getHeight(),
                           [this, shade] (juce::Graphics& frame)
                           { paintFrame (frame, static_cast<float> (shade) / 255.0f); });
}

ui::CachedPicture& TubeBay::frameFor (int shade)
{
    ++frameClock;
    for (auto& frame : frames)
        if (frame.shade == shade)
        {
            frame.lastUsed = frameClock;
            return frame.picture;
        }

    if (frames.size() < maxFrames)
    {
        frames.push_back ({shade, frameClock, {}});
        return frames.back().picture;
    }
    auto& oldest = *std::min_element (frames.begin(), frames.end(),
                                      [] (const auto& a, const auto& b) { return a.lastUsed < b.lastUsed; });
    oldest = {shade, frameClock, {}};
    return oldest.picture;
}

void TubeBay::paintFrame (juce::Graphics& g, float glow)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    {
        juce::Graphics::ScopedSaveState clipped (g);
        juce::Path bay;
        bay.addRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);
        g.reduceClipRegion (bay);

        // The two pictures are resampled to the bay's size once, not on every frame.
        const juce::Rectangle<float> area (0.0f, 0.0f, w, h);
        g.setOpacity (1.0f);
        coldPicture.draw (g, getWidth(), getHeight(),
                          [area] (juce::Graphics& picture)
                          { ui::drawStretched (picture, ui::assetImage ("tubes_cold_jpg"), area); });
        g.setOpacity (glow);
        hotPicture.draw (g, getWidth(), getHeight(),
                         [area] (juce::Graphics& picture)
                         { ui::drawStretched (picture, ui::assetImage ("tubes_hot_jpg"), area); });

        for (const auto x : {w * 0.343f, w * 0.653f})
        {
            const juce::Colour haloColour (0xffff8a1fu);
            g.setGradientFill (juce::ColourGradient (
                haloColour.withAlpha (glowAlpha (glow, 0.26f)), x, 0.58f * h,
                haloColour.withAlpha (static_cast<juce::uint8> (0)), x + 0.13f * w, 0.58f * h, true));
            g.fillEllipse (x - 0.15f * w, 0.085f * h, 0.3f * w, 0.95f * h);

            for (const auto y : {h * 0.443f, h * 0.754f})
            {
                const auto r = h * (0.16f + 0.05f * glow);
                juce::ColourGradient filament (
                    juce::Colour (0xffffd49au).withAlpha (glowAlpha (glow, 0.55f)), x, y,
                    juce::Colour (0xffff7a14u).withAlpha (static_cast<juce::uint8> (0)), x + r, y, true);
                filament.addColour (0.25, juce::Colour (0xffffa840u).withAlpha (glowAlpha (glow, 0.3f)));
                g.setGradientFill (filament);
                g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
            }
        }

        // The vignette is the same over every shade: a copy, not a gradient worked out pixel by pixel.
        g.setOpacity (1.0f);
        vignette.draw (g, getWidth(), getHeight(),
                       [area, w, h] (juce::Graphics& picture)
                       {
                           picture.setGradientFill (juce::ColourGradient (
                               juce::Colours::transparentBlack, w / 2.0f, h / 2.0f,
                               juce::Colours::black.withAlpha (static_cast<juce::uint8> (115)), 0.0f, 0.0f,
                               true));
                           picture.fillRect (area);
                       });
    }

    g.setColour (ui::colours::red.withAlpha (static_cast<juce::uint8> (204)));
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 6.0f, 1.2f);
}
} // namespace morvel
