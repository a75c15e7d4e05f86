/*
 * Shows a short text next to a control and hides it 1.2 seconds after the latest call. showFor
 * measures the text, asks freePlacement for a spot, and restarts the timer that ends the display.
 */
#include "ValueBubble.h"

#include "../ui/Colours.h"
#include "../ui/MorvelLookAndFeel.h"
#include "BubblePlacement.h"

namespace morvel
{
ValueBubble::ValueBubble()
{
    setComponentID ("valueBubble");
    // Lets clicks pass through to whatever lies underneath.
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

juce::Point<int> ValueBubble::sizeFor (const juce::String& value) const
{
    // Measured with the font that paint uses, plus 6 units of room on each side.
    return {ui::MorvelLookAndFeel::boldMono (11.0f).getStringWidth (value) + 12, 18};
}

void ValueBubble::showFor (const juce::Component& control, const juce::String& value)
{
    text = value;
    const auto size = sizeFor (value);
    setBounds (bubble_placement::freePlacement (control, size).area);
    setVisible (true);
    toFront (false);
    repaint();
    // Starting a running timer resets its countdown, so steady turning keeps the bubble visible.
    startTimer (1200);
}

void ValueBubble::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (juce::Colour (0xf0150504));
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (ui::colours::amber);
    g.drawRoundedRectangle (bounds, 4.0f, 1.0f);
    g.setColour (ui::colours::glow);
    g.setFont (ui::MorvelLookAndFeel::boldMono (11.0f));
    g.drawText (text, getLocalBounds(), juce::Justification::centred);
}

void ValueBubble::timerCallback()
{
    stopTimer();
    setVisible (false);
}
} // namespace morvel
