#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace morvel
{
/** Where the panel goes in a window of a given size: a uniform scale and a whole-pixel offset. */
struct PanelPlacement
{
    float scale = 1.0f;
    int x = 0, y = 0;
};

/** The largest placement of the panel's design grid that fits inside the window, centred in it. A window
    at the design ratio (within a pixel of rounding) is filled edge to edge at width / design width. */
PanelPlacement fitPanel (int windowWidth, int windowHeight, int designWidth, int designHeight);

/** The editor's size rules for sizes a host or a window sets: a host that resizes its window to another
    shape (jalv's window through the LV2 wrapper, which passes on any size the user drags it to) gets the
    editor at that size, within the size limits; the panel then fits inside with its ratio, and the rest
    shows the window's background. The design ratio is still reported, for hosts that fit a size to it
    themselves (the VST3 wrapper), and the editor's resize corner keeps it while dragged. */
class PanelBoundsConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;
};
} // namespace morvel
