#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace morvel
{
/** The value of the knob being turned, in a small bubble against the side of the knob where it covers
    no other control; it fades out a moment after the last change. */
class ValueBubble : public juce::Component, private juce::Timer
{
public:
    ValueBubble();

    /** Shows the text beside the control (a child of the same parent). */
    void showFor (const juce::Component& control, const juce::String& text);
    juce::Point<int> sizeFor (const juce::String& text) const;
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    juce::String text;
};
} // namespace morvel
