#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace morvel
{
namespace ui
{
/** Pitch wheel (-1..+1, springs back to 0 on release) or mod wheel (0..1, stays where it is left). */
class Wheel : public juce::Component
{
public:
    Wheel (bool isPitch, std::function<void (float)> onChange);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    /** The mod wheel's keys are a knob's (arrows 1/100, Page Up/Down 1/10, Home/End, Delete to 0); the
        pitch wheel bends to its top or bottom while Up or Down (Page Up or Down) is held and springs
        back when the key is let go, as after the mouse. */
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Sets the wheel as the mouse does, limited to its range. */
    void setValue (float newValue);

    /** Top edge +1 (pitch) or 1 (mod), middle 0 or 0.5, bottom -1 or 0; beyond the ends the end value. */
    void setFromY (float y);
    float getValue() const noexcept { return value; }

private:
    bool isPitch;
    float value = 0.0f;
    std::function<void (float)> onChange;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Wheel)
};
} // namespace ui
} // namespace morvel
