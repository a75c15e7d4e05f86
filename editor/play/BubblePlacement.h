#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace morvel
{
/** Where a turned knob's value bubble goes: against the first side of the knob (above, right, left,
    below, then the corners) where a bubble of that size covers none of the other controls and stays on the
   panel. */
namespace bubble_placement
{
enum Side
{
    above,
    right,
    left,
    below,
    aboveRight,
    aboveLeft,
    belowRight,
    belowLeft
};

/** The area a bubble of the size on that side of the control takes, in its parent's coordinates. */
juce::Rectangle<int> areaBeside (const juce::Component& control, Side side, juce::Point<int> size);

/** Whether the area lies on the parent and covers none of its other visible children but the
    control's own caption. */
bool isFree (const juce::Component& control, juce::Rectangle<int> area);

struct Placement
{
    Side side;
    juce::Rectangle<int> area;
};

/** The first free place, or centred above when none is. */
Placement freePlacement (const juce::Component& control, juce::Point<int> size);
} // namespace bubble_placement
} // namespace morvel
