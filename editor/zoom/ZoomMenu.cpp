/*
 * Supplies the zoom menu, the button that opens it and the mapping of zoom keys to steps. A
 * level's menu ID is its percentage, so the chosen ID is handed to onChoice unchanged. showScale
 * stores the level that the next opened menu ticks.
 */
#include "ZoomMenu.h"

#include "ZoomLevels.h"

namespace morvel
{
juce::PopupMenu zoomMenu (int shownPercent)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("ZOOM");
    for (const int level : zoomLevels)
        menu.addItem (level, juce::String (level) + " %", true, level == shownPercent);
    menu.addSeparator();
    juce::PopupMenu::Item desktop ("The desktop's size");
    desktop.itemID = desktopZoomItem;
    desktop.shortcutKeyDescription = "Ctrl 0";
    menu.addItem (desktop);
    return menu;
}

ZoomButton::ZoomButton() : juce::TextButton ("ZOOM")
{
    setTooltip ("Zoom: Ctrl + and Ctrl - step, Ctrl 0 the desktop's size");
    setTitle ("Zoom (Enter opens its menu)");
    setWantsKeyboardFocus (false); // the panel that shows it gives it a place in its walk
    onClick = [this] { openMenu(); };
    showScale (1.0f, 100);
}

void ZoomButton::showScale (float scale, int shown)
{
    // The tick and the label may differ: a scale of 1.1 with level 100 reads "ZOOM 110 %" while
    // the menu ticks 100.
    level = shown;
    setButtonText ("ZOOM " + juce::String (juce::roundToInt (scale * 100.0f)) + " %");
}

void ZoomButton::openMenu()
{
    // The menu answers later, when the button may already be gone; the safe pointer is then null.
    // A choice of 0 means the menu was dismissed.
    juce::Component::SafePointer<ZoomButton> self (this);
    zoomMenu (level).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                    [self] (int choice)
                                    {
                                        if (self != nullptr && choice != 0 && self->onChoice)
                                            self->onChoice (choice);
                                    });
}

std::optional<int> zoomKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (!mods.isCtrlDown() || mods.isAltDown())
        return std::nullopt;
    const int code = key.getKeyCode();
    // Shift is not tested, and '=' counts as plus because the two share a key on many layouts.
    if (code == '+' || code == '=' || code == juce::KeyPress::numberPadAdd)
        return 1;
    if (code == '-' || code == '_' || code == juce::KeyPress::numberPadSubtract)
        return -1;
    // Here 0 is a real answer, the desktop's size; a key that is not a zoom key gives an empty
    // optional.
    if (code == '0' || code == juce::KeyPress::numberPad0)
        return 0;
    return std::nullopt;
}
} // namespace morvel
