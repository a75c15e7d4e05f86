#include "LevelMeter.h"

#include "../../processor/MorvelOneAudioProcessor.h"

#include <cmath>

namespace
{
constexpr float displayGain = 1.15f;
constexpr float fallPerTick = 0.85f;
} // namespace

LevelMeter::LevelMeter (MorvelOneAudioProcessor& processorToWatch) : processor (processorToWatch)
{
    startRefreshing();
}

LevelMeter::~LevelMeter()
{
    stopTimer();
}

void LevelMeter::timerCallback()
{
    const auto peak = processor.engine.getFxRack().outputPeak.load();
    level = juce::jmax (level * fallPerTick, std::isfinite (peak) ? peak : 0.0f);
    stopWhileHidden (*this);

    // The picture depends on nothing but how many segments are lit.
    const auto lit = litSegments();
    if (lit != shownLitSegments)
    {
        shownLitSegments = lit;
        repaint();
    }
}

int LevelMeter::litSegments() const noexcept
{
    int lit = 0;
    while (lit < numSegments && isSegmentLit (lit))
        ++lit;
    return lit;
}

bool LevelMeter::isSegmentLit (int segment) const noexcept
{
    const auto shown = juce::jlimit (0.0f, 1.0f, level * displayGain);
    return shown > static_cast<float> (segment) / static_cast<float> (numSegments);
}

juce::Colour LevelMeter::segmentColour (int segment) const noexcept
{
    if (!isSegmentLit (segment))
        return juce::Colour (0xff2a2518u);
    if (segment < 9)
        return juce::Colour (0xffe8d040u);
    if (segment < 12)
        return juce::Colour (0xffffa030u);
    return juce::Colour (0xffff3a2au);
}

void LevelMeter::paint (juce::Graphics& g)
{
    keepRefreshing();
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto segmentHeight = h / static_cast<float> (numSegments);

    for (int i = 0; i < numSegments; ++i)
    {
        g.setColour (segmentColour (i));
        g.fillRoundedRectangle (0.0f, h - static_cast<float> (i + 1) * segmentHeight + 1.0f, w,
                                segmentHeight - 2.0f, 1.5f);
    }
}
