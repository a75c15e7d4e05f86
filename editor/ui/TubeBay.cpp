#include "TubeBay.h"

#include "../../processor/MorvelOneAudioProcessor.h"
#include "AssetImage.h"
#include "Colours.h"

#include <array>
#include <cmath>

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
} // namespace

TubeBay::TubeBay (MorvelOneAudioProcessor& processorToWatch)
    : processor (processorToWatch), createdAtMs (juce::Time::getMillisecondCounterHiRes())
{
    startTimer (33);
}

TubeBay::~TubeBay()
{
    stopTimer();
}

void TubeBay::timerCallback()
{
    repaint();
}

float TubeBay::glowLevel (double secondsSinceOpen, float tubeGlow) noexcept
{
    const auto t = secondsSinceOpen;
    const auto a = juce::jlimit (0.0, 1.0, t / warmUpSeconds);
    const auto warm = a * a * (3.0 - 2.0 * a);
    const auto flicker =
        1.0 + 0.022 * std::sin (6.9 * t) + 0.014 * std::sin (17.3 * t + 1.3) + 0.008 * std::sin (41.0 * t);
    const auto drive = std::isfinite (tubeGlow) ? juce::jlimit (0.0f, 1.0f, tubeGlow) : 0.0f;
    return juce::jlimit (0.0f, 1.0f, static_cast<float> (warm * (drive * 0.58 + 0.42) * flicker));
}

void TubeBay::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - createdAtMs) * 0.001;
    const auto glow = glowLevel (seconds, processor.engine.getFxRack().tubeGlow.load());

    {
        juce::Graphics::ScopedSaveState clipped (g);
        juce::Path bay;
        bay.addRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);
        g.reduceClipRegion (bay);

        const juce::Rectangle<float> area (0.0f, 0.0f, w, h);
        ui::drawStretched (g, ui::assetImage ("tubes_cold_jpg"), area);
        g.setOpacity (glow);
        ui::drawStretched (g, ui::assetImage ("tubes_hot_jpg"), area);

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

        g.setGradientFill (juce::ColourGradient (
            juce::Colours::transparentBlack, w / 2.0f, h / 2.0f,
            juce::Colours::black.withAlpha (static_cast<juce::uint8> (115)), 0.0f, 0.0f, true));
        g.fillRect (area);
    }

    g.setColour (ui::colours::red.withAlpha (static_cast<juce::uint8> (204)));
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 6.0f, 1.2f);
}
