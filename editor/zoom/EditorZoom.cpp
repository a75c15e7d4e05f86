/*
 * Picks a zoom level and sizes the editor to it. Menu items and keys meet in choose, which updates
 * the setting file and then calls applyLevel, the one place here that resizes, with onZoom called
 * first. startLevel and desktopLevel only compute a level and leave the resize to their caller.
 */
#include "EditorZoom.h"

#include "DesktopScale.h"
#include "ZoomLevels.h"
#include "ZoomSetting.h"

namespace morvel
{
EditorZoom::Desktop EditorZoom::Desktop::current()
{
    Desktop desktop;
    desktop.desktopScale = currentDesktopScale();
    desktop.frameworkScale = frameworkDisplayScale();
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        desktop.screenArea = display->userArea;
    return desktop;
}

EditorZoom::EditorZoom (juce::Component& e, juce::File file, Desktop d)
    : editor (e), settingFile (std::move (file)), desktop (d)
{
    button.onChoice = [this] (int item) { choose (item); };
}

int EditorZoom::desktopLevel() const
{
    // Dividing out what is already applied avoids scaling twice: a desktop at 2.0 with a framework
    // scale of 1.0 and a host scale of 1.25 leaves 1.6, whose nearest level is 150. An empty
    // screen area means no size limit.
    const double applied = desktop.frameworkScale * (double) hostScale;
    const int level = nearestZoomLevel (applied > 0.0 ? desktop.desktopScale / applied : 1.0);
    // The screen is measured in the framework's units; a host's scale makes the editor larger in them.
    return desktop.screenArea.isEmpty()
               ? level
               : largestZoomThatFits (level, (desktop.screenArea.toFloat() / hostScale).toNearestInt());
}

int EditorZoom::startLevel() const
{
    const auto chosen = settingFile == juce::File() ? std::nullopt : readZoomSetting (settingFile);
    if (!chosen)
        return desktopLevel();
    return desktop.screenArea.isEmpty()
               ? *chosen
               : largestZoomThatFits (*chosen, (desktop.screenArea.toFloat() / hostScale).toNearestInt());
}

void EditorZoom::choose (int item)
{
    if (item == desktopZoomItem)
    {
        if (settingFile != juce::File())
            settingFile.deleteFile();
        applyLevel (desktopLevel());
        return;
    }
    if (!isZoomLevel (item))
        return;
    if (settingFile != juce::File())
        writeZoomSetting (settingFile, item);
    applyLevel (item);
}

bool EditorZoom::keyPressed (const juce::KeyPress& key)
{
    const auto step = zoomKey (key);
    if (!step)
        return false;
    // The step starts from the editor's actual width, so it also works from a size between two
    // levels.
    choose (*step == 0 ? desktopZoomItem : zoomLevelStep (editor.getWidth(), *step));
    return true;
}

void EditorZoom::hostScaleChanged (float newScale)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative scales.
    if (!(newScale > 0.0f) || newScale == hostScale)
        return;
    // This must be worked out before hostScale changes, because desktopLevel depends on it;
    // afterwards the old width would be compared with the new level.
    const bool atDesktopLevel = editor.getWidth() == editorSizeAtZoom (desktopLevel()).getWidth();
    hostScale = newScale;
    const bool chosen = settingFile != juce::File() && readZoomSetting (settingFile).has_value();
    if (atDesktopLevel && !chosen)
        applyLevel (desktopLevel());
}

void EditorZoom::applyLevel (int level)
{
    const auto size = editorSizeAtZoom (level);
    if (onZoom)
        onZoom();
    editor.setSize (size.getWidth(), size.getHeight());
}
} // namespace morvel
