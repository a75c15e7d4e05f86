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
