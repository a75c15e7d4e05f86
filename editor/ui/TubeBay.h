#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MorvelOneAudioProcessor;

/** The picture of two valves that warm up after the editor opens and glow with the tube drive. */
class TubeBay : public juce::Component, public juce::Timer
{
public:
    explicit TubeBay (MorvelOneAudioProcessor& processor);
    ~TubeBay() override;

    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    /** Brightness 0..1 at t seconds after opening, for a tube glow d (limited to 0..1). */
    static float glowLevel (double secondsSinceOpen, float tubeGlow) noexcept;

private:
    MorvelOneAudioProcessor& processor;
    double createdAtMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TubeBay)
};
