#pragma once

#include "PatternActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace morvel
{
/** The sequencer section's "PATTERN" menu: clipboard, transforms, MIDI clips, the pattern library, the
    clip's root key, undo and redo. Results and refusals are one line for the display. */
class PatternMenu
{
public:
    PatternMenu (PatternActions& actions, EditHistory& history,
                 std::function<void (const juce::String&)> showMessage);

    /** The menu as it stands now (the library is read again each time). */
    juce::PopupMenu build();
    /** afterMenu runs once the menu closes, chosen or not. */
    void showFor (juce::Component& button, std::function<void()> afterMenu = {});

    /** Where dialogs and choosers appear; tests leave it empty and answer through the hooks below. */
    juce::Component* dialogParent = nullptr;
    /** Asks for a name, then calls back with it; by default a small dialog. */
    std::function<void (const juce::String& title, const juce::String& initial,
                        std::function<void (juce::String)>)>
        askForName;
    /** Opens the pattern memory's window; unset: the menu has no such item. */
    std::function<void()> openPatternMemory;
    /** Asks for a file to write or read, then calls back with it; by default the system's chooser. */
    std::function<void (bool forSaving, std::function<void (juce::File)>)> chooseClipFile;

private:
    void report (const juce::Result& result, const juce::String& success);

    PatternActions& actions;
    EditHistory& history;
    std::function<void (const juce::String&)> showMessage;
    std::unique_ptr<juce::FileChooser> chooser;
};
} // namespace morvel
