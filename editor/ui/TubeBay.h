#pragma once

#include "CachedPicture.h"
#include "DisplayValues.h"
#include "RefreshTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace morvel
{
/** The picture of two valves that warm up after the editor opens and glow with the tube drive. The glow
    is shown in 256 shades (the hot picture's opacity byte): a tick repaints only when the shade
    changes, and the frames of recent shades are kept, so the flicker costs a copy per frame. */
class TubeBay : public juce::Component, public ui::RefreshTimer
{
public:
    explicit TubeBay (const ui::DisplayValues& values);
    ~TubeBay() override;

    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    /** Brightness 0..1 at t seconds after opening, for a tube glow d (limited to 0..1). */
    static float glowLevel (double secondsSinceOpen, float tubeGlow) noexcept;
    /** The same without the flicker: what the warm-up and the drive alone show. */
    static float steadyGlowLevel (double secondsSinceOpen, float tubeGlow) noexcept;
    /** The hot picture's opacity as a byte: frames of the same shade look the same. */
    static int shadeOf (float glow) noexcept;

private:
    const ui::DisplayValues& values;
    double createdAtMs;
    int shownShade = -1, shownSteadyShade = -1;
    double shownAtMs = 0.0;
    static constexpr double minFrameIntervalMs = 100.0, minFlickerIntervalMs = 200.0;
    ui::CachedPicture coldPicture, hotPicture, vignette;

    struct Frame
    {
        int shade;
        juce::uint32 lastUsed;
        ui::CachedPicture picture;
    };
    // The flicker at rest spans about a dozen shades; a played tube a few dozen more.
    static constexpr size_t maxFrames = 48;
    std::vector<Frame> frames;
    juce::uint32 frameClock = 0;

    float currentGlow() const;
    /** The cached frame of a shade, the least recently used one given up for it when all are taken. */
    ui::CachedPicture& frameFor (int shade);
    void paintFrame (juce::Graphics& g, float glow);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TubeBay)
};
} // namespace morvel
