#pragma once

#include "ZoomMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace morvel
{
/** The editor's zoom: the level it opens at, the user's choice (remembered in a file beside the user
    bank), the panel's zoom control and the Ctrl + / Ctrl - / Ctrl 0 keys. Message thread only. */
class EditorZoom
{
public:
    /** What the start level is made of; the session's own by default, a test's own otherwise. */
    struct Desktop
    {
        double desktopScale = 1.0;       ///< what the desktop asks for (GDK_SCALE, Xft.dpi, the display)
        double frameworkScale = 1.0;     ///< what the framework already applies to our windows
        juce::Rectangle<int> screenArea; ///< the main screen's free area, in the framework's units
        static Desktop current();
    };

    /** The editor to size, and the file the choice is kept in (none: not remembered). */
    EditorZoom (juce::Component& editor, juce::File settingFile, Desktop desktop = Desktop::current());

    /** The level for the desktop's scale over what the framework and the host already apply, as large as
        the screen holds. */
    int desktopLevel() const;
    /** The level the editor opens at: the user's remembered choice, else the desktop's; either no larger
        than the screen holds. */
    int startLevel() const;

    /** A choice of the menu: a level, remembered, or desktopZoomItem, which forgets the choice. */
    void choose (int item);
    /** Ctrl + and Ctrl - step a level from the editor's size, Ctrl 0 is the desktop's size; true when the
        key was one of them. */
    bool keyPressed (const juce::KeyPress& key);
    /** A host draws the editor at this scale from now on: an editor at the desktop's level (the user chose
        none) takes the desktop's level again, so the host's scale is not applied twice. */
    void hostScaleChanged (float hostScale);

    ZoomButton button;
    /** Called before the zoom resizes the editor. */
    std::function<void()> onZoom;

private:
    void applyLevel (int level);

    juce::Component& editor;
    juce::File settingFile;
    Desktop desktop;
    float hostScale = 1.0f;
};
} // namespace morvel
