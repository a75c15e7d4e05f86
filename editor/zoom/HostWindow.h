#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace morvel
{
/** The X11 window a host embeds the editor in, seen from the editor: the size rules the host's toolkit
    reads from our window, and the size of the host's window around it. Main thread only. */
class HostWindow
{
public:
    /** Sets the smallest size on the top-level window of an embedded editor, in the window's pixels,
        and its present size as the one it would like. The framework writes the window's size rules
        anew on each of its own resizes, replacing these, and toolkits that find none (suil's GTK
        wrapper) hold the window at the last size the editor asked for, so a user cannot shrink it:
        call again after every resize. */
    static void describeLimits (const juce::Component& editor, juce::Rectangle<int> minimumEditorSize);

    /** How much of the editor's top-level window the host's windows around it show, in the editor's
        units; none when not embedded or not known. */
    static std::optional<juce::Rectangle<int>> hostAreaFor (const juce::Component& editor);

    /** The size of the host's window that the editor's top-level window lies in, in the editor's units;
        none when not embedded or not known. */
    static std::optional<juce::Rectangle<int>> hostWindowSizeFor (const juce::Component& editor);
};
} // namespace morvel
