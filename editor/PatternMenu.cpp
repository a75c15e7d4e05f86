/*
 * Builds the pattern popup menu and connects its entries to PatternActions and the edit history.
 * The menu is built anew each time it is shown, so ticks, enabled states and library names reflect
 * that moment. Entries that need a name or a file go through askForName and chooseClipFile, which
 * answer later through a callback, and outcomes go to report() for the message line. The entries
 * capture this object, so it has to outlive an open menu and any pending dialog.
 */
#include "PatternMenu.h"

#include "FileChoice.h"

namespace morvel
{
PatternMenu::PatternMenu (PatternActions& a, EditHistory& h,
                          std::function<void (const juce::String&)> message)
    : actions (a), history (h), showMessage (std::move (message))
{
    // dialogParent is read through this when a name is asked for, so it can be set after
    // construction.
    askForName = [this] (const juce::String& title, const juce::String& initial,
                         std::function<void (juce::String)> done)
    {
        auto* window = new juce::AlertWindow (title, {}, juce::MessageBoxIconType::NoIcon, dialogParent);
        window->addTextEditor ("name", initial);
        window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        // The panel may be gone by the time the dialog is answered.
        juce::Component::SafePointer<juce::Component> owner (dialogParent);
        // The final true makes JUCE delete the window once it is dismissed. The callback runs
        // before that deletion, so it can still read the text field.
        window->enterModalState (true,
                                 juce::ModalCallbackFunction::create (
                                     [window, done, owner] (int result)
                                     {
                                         // 1 is the value given to the OK button above; Cancel and
                                         // Escape give 0, and done is then not called.
                                         if (result == 1 && owner != nullptr)
                                             done (window->getTextEditorContents ("name"));
                                     }),
                                 true);
    };
    chooseClipFile = [this] (bool forSaving, std::function<void (juce::File)> done)
    {
        chooseFileAsync (chooser, forSaving,
                         forSaving ? "Export the pattern as a MIDI clip"
                                   : "Import a MIDI clip into the pattern",
                         "morvel one pattern.mid", "*.mid;*.midi", std::move (done));
    };
}

void PatternMenu::report (const juce::Result& result, const juce::String& success)
{
    // Errors are put in capitals here because not all of them come that way from PatternActions;
    // success texts are shown as passed in.
    if (showMessage)
        showMessage (result.wasOk() ? success : result.getErrorMessage().toUpperCase());
}

juce::PopupMenu PatternMenu::build()
{
    juce::PopupMenu menu;
    menu.addItem (
        juce::PopupMenu::Item ("Undo").setEnabled (history.canUndo()).setAction ([this] { history.undo(); }));
    menu.addItem (
        juce::PopupMenu::Item ("Redo").setEnabled (history.canRedo()).setAction ([this] { history.redo(); }));
    // The entry exists only if a handler has been set.
    if (openPatternMemory)
        menu.addItem ("Pattern memory...", openPatternMemory);
    menu.addSeparator();
    menu.addItem ("Copy pattern",
                  [this]
                  {
                      juce::SystemClipboard::copyTextToClipboard (actions.copyText());
                      report (juce::Result::ok(), "PATTERN COPIED");
                  });
    menu.addItem (
        "Paste pattern", [this]
        { report (actions.pasteText (juce::SystemClipboard::getTextFromClipboard()), "PATTERN PASTED"); });
    menu.addSeparator();

    using T = PatternActions::Transform;
    // The list sets the order in the menu. A transform added to the enum has to be added here as
    // well to be offered.
    for (const auto transform : {T::rotateLeft, T::rotateRight, T::reverse, T::transposeUp, T::transposeDown,
                                 T::octaveUp, T::octaveDown, T::invertAccents, T::doubleFirstHalf})
        menu.addItem (PatternActions::transformName (transform),
                      [this, transform] { actions.apply (transform); });
    menu.addSeparator();

    menu.addItem ("Export MIDI clip...",
                  [this]
                  {
                      // Replaces whatever extension was typed: riff and riff.midi both become
                      // riff.mid.
                      chooseClipFile (
                          true, [this] (juce::File file)
                          { report (actions.exportClip (file.withFileExtension ("mid")), "CLIP WRITTEN"); });
                  });
    menu.addItem ("Import MIDI clip...",
                  [this]
                  {
                      chooseClipFile (false, [this] (juce::File file)
                                      { report (actions.importClip (file), "CLIP IMPORTED"); });
                  });
    juce::PopupMenu roots;
    const bool chosen = actions.chosenRoot.has_value();
    // Clearing the choice brings back the default, which is note 48 for export.
    roots.addItem (juce::PopupMenu::Item ("C3 for export, the clip's lowest note for import")
                       .setTicked (!chosen)
                       .setAction ([this] { actions.chosenRoot.reset(); }));
    // The last argument numbers middle C as octave 4, so these notes read C1, C2, C3, C4 and C5. A
    // root of 50 ticks none of the entries, but the submenu's title still shows it as D3.
    for (const int note : {24, 36, 48, 60, 72})
        roots.addItem (juce::PopupMenu::Item (juce::MidiMessage::getMidiNoteName (note, true, true, 4))
                           .setTicked (chosen && *actions.chosenRoot == note)
                           .setAction ([this, note] { actions.chosenRoot = note; }));
    menu.addSubMenu ("Clip root key (" +
                         juce::MidiMessage::getMidiNoteName (actions.exportRoot(), true, true, 4) + ")",
                     roots);
    menu.addSeparator();

    juce::PopupMenu load, rename, remove;
    // The entry is captured by value because the list from library() is gone when the loop ends,
    // long before an item is clicked.
    for (const auto& entry : actions.library())
        load.addItem (entry.name, [this, entry] { report (actions.load (entry), "LOADED " + entry.name); });
    // Reads the user's file alone, so the stock patterns can be loaded but are not offered for
    // renaming or deletion.
    for (const auto& entry : readUserPatterns (actions.libraryFile()))
    {
        rename.addItem (entry.name,
                        [this, name = entry.name]
                        {
                            askForName ("Rename pattern " + name, name,
                                        [this, name] (juce::String to)
                                        { report (actions.renameInLibrary (name, to), "RENAMED"); });
                        });
        remove.addItem (entry.name, [this, name = entry.name]
                        { report (actions.deleteFromLibrary (name), "DELETED " + name); });
    }
    menu.addSubMenu ("Load from library", load);
    menu.addItem ("Save to library...",
                  [this]
                  {
                      // The message passes the typed name through patternNameFromUser instead of
                      // echoing it as entered.
                      askForName (
                          "Save the pattern to the library", "",
                          [this] (juce::String name)
                          { report (actions.saveToLibrary (name), "SAVED " + patternNameFromUser (name)); });
                  });
    // With no user patterns, the rename and delete submenus are shown but disabled.
    menu.addSubMenu ("Rename in library", rename, rename.getNumItems() > 0);
    menu.addSubMenu ("Delete from library", remove, remove.getNumItems() > 0);
    return menu;
}

void PatternMenu::showFor (juce::Component& button, std::function<void()> afterMenu)
{
    // Returns at once while the menu is still open. The callback ignores the result, so afterMenu
    // also runs when the menu is dismissed without a choice.
    build().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button),
                           [afterMenu] (int)
                           {
                               if (afterMenu)
                                   afterMenu();
                           });
}
} // namespace morvel
