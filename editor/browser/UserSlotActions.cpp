/*
 * Carries out the user slot commands offered by the browser's row menu: export, import, rename and
 * delete for one slot, and export and import for the whole bank. A menu item first asks for a
 * file, a name or a confirmation through a replaceable hook, and the answer then runs the matching
 * method. That method calls the preset manager, refreshes the browser's names if the change was
 * saved, and reports one line of text. Programs are numbered across factory and user presets, so
 * the slot calls subtract the number of factory presets.
 */
#include "UserSlotActions.h"

#include "../../presets/PresetFile.h"
#include "../FileChoice.h"

namespace morvel
{
UserSlotActions::UserSlotActions (PresetManager& manager, ProgramBrowser& programBrowser,
                                  std::function<void (const juce::String&)> message)
    : presets (manager), browser (programBrowser), tell (std::move (message))
{
    // The browser keeps this callback with a plain pointer to this object, so it may open the menu
    // only while this object exists.
    browser.onUserSlotMenu = [this] (int program) { showMenuFor (program); };

    // The hook takes the file pattern before the default name, while chooseFileAsync takes them
    // the other way round. Both are strings, so a mix-up would still compile.
    chooseFile = [this] (bool forSaving, const juce::String& title, const juce::String& pattern,
                         const juce::String& defaultName, std::function<void (juce::File)> done)
    { chooseFileAsync (chooser, forSaving, title, defaultName, pattern, std::move (done)); };
    askForName = [this] (const juce::String& initial, std::function<void (juce::String)> done)
    {
        auto* window =
            new juce::AlertWindow ("Rename the program", {}, juce::MessageBoxIconType::NoIcon, &browser);
        window->addTextEditor ("name", initial);
        window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        // The browser may be gone by the time the dialog is answered.
        juce::Component::SafePointer<juce::Component> owner (&browser);
        // The final true makes the window delete itself once dismissed. The callback runs before
        // that, so it can still read the text field.
        window->enterModalState (true,
                                 juce::ModalCallbackFunction::create (
                                     [window, done, owner] (int result)
                                     {
                                         // 1 is the value given to the OK button; Cancel gives 0
                                         // and leaves the name as it was.
                                         if (result == 1 && owner != nullptr)
                                             done (window->getTextEditorContents ("name"));
                                     }),
                                 true);
    };
    confirm = [this] (const juce::String& question, std::function<void()> done)
    {
        juce::Component::SafePointer<juce::Component> owner (&browser);
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Delete", question,
                                            "Delete", "Cancel", &browser,
                                            juce::ModalCallbackFunction::create (
                                                [done, owner] (int result)
                                                {
                                                    // The box reports 1 for its first button, Delete
                                                    // here, and 0 for Cancel. The slot is left alone on
                                                    // Cancel or when the browser is gone.
                                                    if (result == 1 && owner != nullptr)
                                                        done();
                                                }));
    };
}

juce::String UserSlotActions::slotText (int program)
{
    // The first user slot follows directly after the factory presets and is shown as U001. The
    // browser's rows count from a fixed 100, so both labels agree only while numFactoryPresets is
    // 100.
    return "U" + juce::String (program - PresetManager::numFactoryPresets + 1).paddedLeft ('0', 3);
}

juce::PopupMenu UserSlotActions::menuFor (int program)
{
    const auto preset = presets.getPreset (program);
    // A slot without values counts as empty: it can be imported into, but there is nothing to
    // export, rename or delete.
    const bool empty = preset.values.empty();
    const juce::String pattern = juce::String ("*") + presetFileExtension;
    juce::PopupMenu menu;
    menu.addSectionHeader (slotText (program) + " " + preset.name);
    menu.addItem (juce::PopupMenu::Item ("Export...")
                      .setEnabled (!empty)
                      .setAction (
                          [this, program, pattern, name = preset.name]
                          {
                              chooseFile (true, "Export the program", pattern, name + presetFileExtension,
                                          [this, program] (juce::File file)
                                          { exportProgram (program, file); });
                          }));
    menu.addItem (juce::PopupMenu::Item ("Import into slot...")
                      .setAction (
                          [this, program, pattern]
                          {
                              chooseFile (false, "Import a program into " + slotText (program), pattern, {},
                                          [this, program] (juce::File file) { importInto (program, file); });
                          }));
    menu.addItem (juce::PopupMenu::Item ("Rename...")
                      .setEnabled (!empty)
                      .setAction (
                          [this, program, name = preset.name] {
                              askForName (name, [this, program] (juce::String newName)
                                          { rename (program, newName); });
                          }));
    menu.addItem (juce::PopupMenu::Item ("Delete").setEnabled (!empty).setAction (
        [this, program, name = preset.name] {
            // The question shows the name as it was when the menu was built, while the removal
            // goes by program number.
            confirm ("Delete " + slotText (program) + " " + name + "?",
                     [this, program] { remove (program); });
        }));
    menu.addSeparator();
    menu.addItem (juce::PopupMenu::Item ("Export user bank...")
                      .setAction (
                          [this]
                          {
                              chooseFile (true, "Export the user bank", "*.xml", "morvel one user bank.xml",
                                          [this] (juce::File file) { exportBank (file); });
                          }));
    // Bank items stay enabled even on an empty slot, as they do not depend on the row clicked.
    menu.addItem (juce::PopupMenu::Item ("Import user bank...")
                      .setAction (
                          [this]
                          {
                              chooseFile (false, "Import a user bank (replaces the slots it holds)", "*.xml",
                                          {}, [this] (juce::File file) { importBank (file); });
                          }));
    return menu;
}

void UserSlotActions::showMenuFor (int program)
{
    // Returns at once; the chosen item's action runs later from the message loop.
    menuFor (program).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&browser));
}

void UserSlotActions::exportProgram (int program, const juce::File& file)
{
    const auto result = presets.exportProgram (program, file);
    tell (result.saved ? "EXPORTED " + slotText (program) : result.message);
}

void UserSlotActions::importInto (int program, const juce::File& file)
{
    // The manager expects a slot counted from 0, so the first user program becomes slot 0.
    const auto result = presets.importProgramFile (file, program - PresetManager::numFactoryPresets);
    // Only a stored import changes the row. The name is read back from the manager, so the list
    // shows what the slot now holds.
    if (result.saved)
        browser.setProgramName (program, presets.programName (program));
    // A message is shown even after a successful import, in place of the standard line. The
    // standard line appears only when the import was saved and came with no message.
    tell (result.message.isNotEmpty() || !result.saved ? result.message
                                                       : "IMPORTED INTO " + slotText (program));
}

void UserSlotActions::rename (int program, const juce::String& name)
{
    const auto result = presets.renameUserSlot (program - PresetManager::numFactoryPresets, name);
    // The name shown is again the manager's and not the typed one, in case the two differ. A
    // refused rename leaves the row alone.
    if (result.saved)
        browser.setProgramName (program, presets.programName (program));
    tell (result.saved ? "RENAMED " + slotText (program) : result.message);
}

void UserSlotActions::remove (int program)
{
    const auto result = presets.deleteUserSlot (program - PresetManager::numFactoryPresets);
    // The slot keeps its row after a delete; only its name changes, to whatever the manager now
    // gives for it.
    if (result.saved)
        browser.setProgramName (program, presets.programName (program));
    tell (result.saved ? "DELETED " + slotText (program) : result.message);
}

void UserSlotActions::exportBank (const juce::File& file)
{
    const auto result = presets.exportUserBank (file);
    tell (result.saved ? juce::String ("USER BANK EXPORTED") : result.message);
}

void UserSlotActions::importBank (const juce::File& file)
{
    const auto result = presets.importUserBank (file);
    // A bank can replace many slots at once, so all user names are read again. If nothing was
    // saved, the rows stay as they are.
    if (result.saved)
        showUserNames();
    // The manager's message is passed on for success and failure alike; no standard line is added
    // here.
    tell (result.message);
}

void UserSlotActions::showUserNames()
{
    // Goes through every user slot, not just those the bank held. Each call rebuilds the browser's
    // rows, and a changed name can bring a program into the current search or drop it.
    for (int slot = 0; slot < PresetManager::numUserPresets; ++slot)
        browser.setProgramName (PresetManager::numFactoryPresets + slot,
                                presets.programName (PresetManager::numFactoryPresets + slot));
}
} // namespace morvel
