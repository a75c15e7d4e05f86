/*
 * Keeps a frame on the control that the keys last focused. keysMovedFocus and mouseWasUsed set
 * fromKeys, the desktop's focus changes are judged by it, and all of them end in follow, which
 * places or hides the ring.
 */
#include "FocusRing.h"

#include "../ui/Colours.h"

namespace morvel
{
namespace keys
{
namespace
{
constexpr int margin = 3;
}

FocusRing::FocusRing()
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setAccessible (false);
    setVisible (false);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FocusRing::~FocusRing()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void FocusRing::keysMovedFocus()
{
    fromKeys = true;
    follow (juce::Component::getCurrentlyFocusedComponent());
}

void FocusRing::mouseWasUsed()
{
    fromKeys = false;
    follow (nullptr);
}

void FocusRing::globalFocusChanged (juce::Component* focused)
{
    follow (fromKeys ? focused : nullptr);
}

void FocusRing::follow (juce::Component* focused)
{
    auto* panel = getParentComponent();
    // The panel itself holds the focus for the notes: no control to frame then.
    if (panel == nullptr || focused == nullptr || focused == panel || !panel->isParentOf (focused))
    {
        target = nullptr;
        setVisible (false);
        return;
    }
    target = focused;
    // The focused control may be nested, so its bounds are converted from its own parent's space
    // to the panel's, where the ring lives.
    setBounds (panel->getLocalArea (focused->getParentComponent(), focused->getBounds()).expanded (margin));
    toFront (false);
    setVisible (true);
    repaint();
}

void FocusRing::paint (juce::Graphics& g)
{
    g.setColour (ui::colours::amber);
    // The 2 px line, centred 1 px inside, stays within the ring's bounds; of the 3 px margin, 1 px
    // is left clear around the control.
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 4.0f, 2.0f);
}
} // namespace keys
} // namespace morvel
