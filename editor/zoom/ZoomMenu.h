#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace morvel
{
/** The zoom menu: the levels, the one shown ticked, and the desktop's own size. Item IDs are the levels in
    per cent, desktopZoomItem the desktop's size. */
juce::PopupMenu zoomMenu (int shownPercent);
inline constexpr int desktopZoomItem = 1;

/** The panel's zoom control: the scale it is shown at, and the menu on a click. */
class ZoomButton : public juce::TextButton
{
public:
    ZoomButton();

    /** Where it lies on the panel, in design units: in the output box, under the master knob. */
    static inline const juce::Rectangle<int> panelBounds{920, 108, 84, 16};

    /** Shows the scale the panel is drawn at (1.0 is 100 %) and which level the menu ticks. */
    void showScale (float scale, int level);
    int shownLevel() const noexcept { return level; }

    /** Called with a menu choice: a level in per cent, or desktopZoomItem. */
    std::function<void (int)> onChoice;

private:
    void openMenu();
    int level = 100;
};

/** The zoom a key asks for, as a step: +1 a level up (Ctrl with + or =), -1 down (Ctrl -), 0 the desktop's
    size (Ctrl 0); none for every other key. */
std::optional<int> zoomKey (const juce::KeyPress& key);
} // namespace morvel
