#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace morvel
{
namespace keys
{
/** The frame around the control that has the keyboard focus, drawn on top of the panel it is a child of.
    It shows once the keys have moved the focus (Tab) and goes with the next click, as a browser shows
    its focus: a musician playing with the mouse never sees it. */
class FocusRing : public juce::Component, private juce::FocusChangeListener
{
public:
    FocusRing();
    ~FocusRing() override;

    /** The keys moved the focus: the ring shows on the focused control from now on. */
    void keysMovedFocus();
    /** The mouse was used: the ring goes until the keys move the focus again. */
    void mouseWasUsed();

    /** The control the ring is around, or none while it does not show. */
    juce::Component* encircled() const noexcept { return isVisible() ? target.getComponent() : nullptr; }

    void paint (juce::Graphics& g) override;

private:
    void globalFocusChanged (juce::Component* focused) override;
    void follow (juce::Component* focused);

    bool fromKeys = false;
    juce::Component::SafePointer<juce::Component> target;
};
} // namespace keys
} // namespace morvel
