#pragma once

#include "../../presets/PresetManager.h"
#include "ProgramBrowser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace morvel
{
/** The program browser's menu for a user slot: export the program, import a program file into the slot,
    rename it, delete it, and export or import the whole user bank. File choosers and dialogs are
    asynchronous; what each step did is told through `tell` (the display) and shown in the browser. */
class UserSlotActions
{
public:
    /** Becomes the browser's onUserSlotMenu. */
    UserSlotActions (PresetManager& presets, ProgramBrowser& browser,
                     std::function<void (const juce::String&)> tell);

    juce::PopupMenu menuFor (int program);
    void showMenuFor (int program);

    /** The steps once a file or a name is chosen. */
    void exportProgram (int program, const juce::File& file);
    void importInto (int program, const juce::File& file);
    void rename (int program, const juce::String& name);
    void remove (int program);
    void exportBank (const juce::File& file);
    void importBank (const juce::File& file);

    /** Replaceable for tests: a chooser (open or save) that calls back with the file chosen, a name
        dialog and a yes/no question that call back only on OK. */
    std::function<void (bool forSaving, const juce::String& title, const juce::String& pattern,
                        const juce::String& defaultName, std::function<void (juce::File)>)>
        chooseFile;
    std::function<void (const juce::String& initial, std::function<void (juce::String)>)> askForName;
    std::function<void (const juce::String& question, std::function<void()>)> confirm;

private:
    void showUserNames();
    static juce::String slotText (int program);

    PresetManager& presets;
    ProgramBrowser& browser;
    std::function<void (const juce::String&)> tell;
    std::unique_ptr<juce::FileChooser> chooser;
};
} // namespace morvel
