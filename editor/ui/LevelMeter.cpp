#include "LevelMeter.h"

#include <cmath>

namespace morvel
{
namespace
{
constexpr float displayGain = 1.15f;
constexpr float fallPerTick = 0.85f;
} // namespace

LevelMeter::LevelMeter (const ui::DisplayValues& valuesToShow) : values (valuesToShow)
{
    startRefreshing();
}

LevelMeter::~LevelMeter()
{
    stopTimer();
}

void LevelMeter::timerCallback()
{
    const auto peak = values.outputPeak();
    level = juce::jmax (level * fallPerTick, std::isfinite (peak) ? peak : 0.0f);
    stopWhileHidden (*this);

    // The picture depends on nothing but how many segments are lit.
    const auto lit = litSegments();
    if (lit != shownLitSegments)
    {
        shownLitSegments = lit;
        noteActivity();
        repaint();
    }
    // The fall goes by ticks: while it can be seen, the ticks keep their full rate. Once only the
    // bottom segment is lit it stays so for hundreds of ticks.
    if (lit > 1)
        noteActivity();
}

int LevelMeter::litSegments() const noexcept
{
    return segmentsLitAt (level);
}

bool LevelMeter::wouldRise (float peak) const noexcept
{
    return std::isfinite (peak) && segmentsLitAt (peak) > shownLitSegments;
}

int LevelMeter::segmentsLitAt (float levelShown) noexcept
{
    const auto shown = juce::jlimit (0.0f, 1.0f, levelShown * displayGain);
    int lit = 0;
    while (lit < numSegments && shown > static_cast<float> (lit) / static_cast<float> (numSegments))
        ++lit;
    return lit;
}

bool LevelMeter::isSegmentLit (int segment) const noexcept
{
    return segment < segmentsLitAt (level);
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
} // namespace morvel
