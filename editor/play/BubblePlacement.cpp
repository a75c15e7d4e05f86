/*
 * Finds where a value bubble fits around a control by trying candidate rectangles in a fixed
 * order. freePlacement takes each side's rectangle from areaBeside, shifts it sideways where
 * allowed, and returns the first one isFree accepts. Everything is in the parent's coordinates, so
 * the bubble must share the control's parent.
 */
#include "BubblePlacement.h"

namespace morvel
{
namespace bubble_placement
{
namespace
{
// The caption is recognised by geometry alone: a label starting exactly at the control's bottom
// edge, with centres at most 1 apart to absorb integer rounding.
bool isOwnCaption (const juce::Component& other, juce::Rectangle<int> control)
{
    return dynamic_cast<const juce::Label*> (&other) != nullptr && other.getY() == control.getBottom() &&
           std::abs (other.getBounds().getCentreX() - control.getCentreX()) <= 1;
}
} // namespace

juce::Rectangle<int> areaBeside (const juce::Component& control, Side side, juce::Point<int> size)
{
    // For a 40 x 40 control at (100, 100) and a 30 x 18 bubble, above gives (105, 82) and right
    // gives (140, 111).
    const auto b = control.getBounds();
    const int w = size.x, h = size.y;
    switch (side)
    {
    case above:
        return {b.getCentreX() - w / 2, b.getY() - h, w, h};
    case below:
        return {b.getCentreX() - w / 2, b.getBottom(), w, h};
    case left:
        return {b.getX() - w, b.getCentreY() - h / 2, w, h};
    case aboveRight:
        return {b.getRight(), b.getY() - h, w, h};
    case aboveLeft:
        return {b.getX() - w, b.getY() - h, w, h};
    case belowRight:
        return {b.getRight(), b.getBottom(), w, h};
    case belowLeft:
        return {b.getX() - w, b.getBottom(), w, h};
    case right:
        break;
    }
    return {b.getRight(), b.getCentreY() - h / 2, w, h};
}

bool isFree (const juce::Component& control, juce::Rectangle<int> area)
{
    const auto* parent = control.getParentComponent();
    if (parent == nullptr)
        return true;
    if (!parent->getLocalBounds().contains (area))
        return false;
    // The bubble is itself a child of this parent, so without the ID test its previous position
    // would block its next one.
    for (const auto* other : parent->getChildren())
        if (other != &control && other->isVisible() && other->getBounds().intersects (area) &&
            !isOwnCaption (*other, control.getBounds()) &&
            dynamic_cast<const juce::TooltipWindow*> (other) == nullptr &&
            other->getComponentID() != "valueBubble")
            return false;
    return true;
}

Placement freePlacement (const juce::Component& control, juce::Point<int> size)
{
    for (const auto side : {above, right, left, below, aboveRight, aboveLeft, belowRight, belowLeft})
    {
        const auto area = areaBeside (control, side, size);
        // Above and below, the bubble may slide along the knob to clear a neighbour's caption.
        const int slide = side == above || side == below ? size.x / 2 : 0;
        // A width of 30 gives shifts 0, +2, -2 and so on up to 14 either way, so the smallest
        // shift that fits wins.
        for (int shift = 0; shift <= slide; shift += 2)
            for (const int dx : {shift, -shift})
                if (isFree (control, area.translated (dx, 0)))
                    return {side, area.translated (dx, 0)};
    }
    return {above, areaBeside (control, above, size)};
}
} // namespace bubble_placement
} // namespace morvel
