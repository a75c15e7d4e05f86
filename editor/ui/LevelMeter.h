#pragma once

#include "DisplayValues.h"
#include "RefreshTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace morvel
{
/** The 14-segment output meter: rises with the output peak at once, falls by 0.85 per tick. It
    repaints only when the number of lit segments changes. */
class LevelMeter : public juce::Component, public ui::RefreshTimer
{
public:
    static constexpr int numSegments = 14;

    explicit LevelMeter (const ui::DisplayValues& values);
    ~LevelMeter() override;

    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    float getLevel() const noexcept { return level; }
    /** Segment 0 is the bottom one. */
    bool isSegmentLit (int segment) const noexcept;
    juce::Colour segmentColour (int segment) const noexcept;
    /** Lit segments form one run from the bottom: how many there are. */
    int litSegments() const noexcept;
    /** Whether an output peak would light more segments than the meter shows now. */
    bool wouldRise (float peak) const noexcept;

private:
    static int segmentsLitAt (float level) noexcept;

    const ui::DisplayValues& values;
    float level = 0.0f;
    int shownLitSegments = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
} // namespace morvel
