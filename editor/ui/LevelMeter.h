#pragma once

#include "RefreshTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MorvelOneAudioProcessor;

/** The 14-segment output meter: rises with the output peak at once, falls by 0.85 per tick. It
    repaints only when the number of lit segments changes. */
class LevelMeter : public juce::Component, public ui::RefreshTimer
{
public:
    static constexpr int numSegments = 14;

    explicit LevelMeter (MorvelOneAudioProcessor& processor);
    ~LevelMeter() override;

    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    float getLevel() const noexcept { return level; }
    /** Segment 0 is the bottom one. */
    bool isSegmentLit (int segment) const noexcept;
    juce::Colour segmentColour (int segment) const noexcept;
    /** Lit segments form one run from the bottom: how many there are. */
    int litSegments() const noexcept;

private:
    MorvelOneAudioProcessor& processor;
    float level = 0.0f;
    int shownLitSegments = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
