// The presets row: program steps, user slots, SAVE, the browser and the edited mark.
#include "MorvelPanel.h"

#include "../params/ParamSpecs.h"
#include "../presets/Favourites.h"
#include "../processor/MorvelOneAudioProcessor.h"
#include "ui/ProgramLabels.h"

#include <algorithm>

namespace morvel
{
// Steps through programs, saves user slots and tracks whether the sound still matches its stored
// program. Programs are numbered with the factory ones first and the user slots from
// numFactoryPresets on. The row's selections go through history and saves through programChanger;
// both then call refreshPresetControls, which takes a new snapshot of the stored program. Later
// refresh ticks compare the live sound with that snapshot through refreshEditedMark.
void MorvelPanel::installPresetCallbacks()
{
    auto& presets = processor.presetManager;
    prevButton.onClick = [this, &presets]
    {
        // Adding numPrograms - 1 steps back without going negative: with 10 programs, 3 gives 12 %
        // 10 = 2 and 0 wraps to 9.
        history.selectProgram ((presets.getCurrentIndex() + PresetManager::numPrograms - 1) %
                               PresetManager::numPrograms);
        refreshPresetControls();
    };
    nextButton.onClick = [this, &presets]
    {
        history.selectProgram ((presets.getCurrentIndex() + 1) % PresetManager::numPrograms);
        refreshPresetControls();
    };
    userSlotBox.onChange = [this]
    {
        // Item ids start at 1, since a ComboBox uses 0 for no selection, so id 1 maps to program
        // numFactoryPresets.
        history.selectProgram (userSlotBox.getSelectedId() + PresetManager::numFactoryPresets - 1);
        refreshPresetControls();
    };
    saveButton.onClick = [this] { saveToSelectedSlot(); };
    confirmOverwrite = [this] (const juce::String& question, std::function<void()> overwrite)
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                          .withTitle ("SAVE")
                                          .withMessage (question)
                                          .withButton ("OVERWRITE")
                                          .withButton ("CANCEL")
                                          .withAssociatedComponent (this),
                                      [overwrite] (int button)
                                      {
                                          if (button == 1)
                                              overwrite();
                                      });
    };
    oled.onPresetChanged = [this] { refreshPresetControls(); };
}

void MorvelPanel::saveToSelectedSlot()
{
    // With nothing chosen the id is 0, and the resulting -1 is held to the first slot.
    const int slot = juce::jlimit (0, PresetManager::numUserPresets - 1, userSlotBox.getSelectedId() - 1);
    const auto name = presetNameField.getText();
    // Slot and name are copied because the save may run only once the dialog is answered, when the
    // field or the box may have changed.
    auto save = [this, slot, name]
    {
        const auto saved = processor.programChanger.saveToUserSlot (slot, name);
        if (saved.message.isNotEmpty())
            oled.showMessage (saved.message);
        refreshUserSlotNames();
        refreshPresetControls();
    };
    const auto occupant = processor.presetManager.getPreset (PresetManager::numFactoryPresets + slot);
    // A preset without values marks an empty slot, which is saved to without asking.
    if (occupant.values.empty() || !confirmOverwrite)
        save();
    else
        confirmOverwrite (ui::userSlotLabel (slot) + " holds \"" + occupant.name + "\". Overwrite it?", save);
}

void MorvelPanel::refreshUserSlotNames()
{
    for (int slot = 0; slot < PresetManager::numUserPresets; ++slot)
    {
        const auto preset = processor.presetManager.getPreset (PresetManager::numFactoryPresets + slot);
        const auto text = ui::userSlotText (slot, preset.name, preset.values.empty(),
                                            PresetManager::placeholderName (slot));
        // The first pass fills the box in slot order, so the item index equals the slot while its
        // id is slot + 1. Later passes touch only texts that changed.
        if (userSlotBox.getNumItems() <= slot)
            userSlotBox.addItem (text, slot + 1);
        else if (userSlotBox.getItemText (slot) != text)
            userSlotBox.changeItemText (slot + 1, text);
    }
}

void MorvelPanel::refreshPresetControls()
{
    const int current = processor.presetManager.getCurrentIndex();
    // Must come before the edited mark, which is judged against this snapshot.
    rememberStoredProgram (processor.presetManager.getPreset (current));
    presetNameField.setText (storedProgram.name);
    oled.setEditedMark (soundDiffersFromStoredProgram());
    // A factory program leaves the chosen slot alone, so SAVE keeps its target. Sending a
    // notification would run onChange and select the program again.
    if (current >= PresetManager::numFactoryPresets)
        userSlotBox.setSelectedId (current - PresetManager::numFactoryPresets + 1,
                                   juce::dontSendNotification);
    repaint();
}

bool MorvelPanel::soundDiffersFromStoredProgram() const
{
    return processor.acidPattern.load() != storedProgram.pattern || parametersDifferFromStored();
}

bool MorvelPanel::parametersDifferFromStored() const
{
    // Compares normalised values with a tolerance for rounding: against a stored 0.5, 0.50005
    // counts as unchanged and 0.5002 as edited.
    return std::any_of (storedValues.begin(), storedValues.end(),
                        [] (const StoredValue& stored)
                        { return std::abs (stored.parameter->getValue() - stored.normalised) > 1.0e-4f; });
}

// The flag is cleared before the values are read, so a change arriving during the comparison
// raises it again for the next tick. It covers parameters only; the pattern is compared on every
// call.
void MorvelPanel::refreshEditedMark()
{
    // Reading every parameter's normalised value costs a curve each: only after a change.
    if (parameterEdits.happened.exchange (false))
        parametersDiffer = parametersDifferFromStored();
    oled.setEditedMark (parametersDiffer || processor.acidPattern.load() != storedProgram.pattern);
}

void MorvelPanel::rememberStoredProgram (Preset program)
{
    // Looked up once per program, not on every tick that asks whether the sound was edited.
    storedProgram = std::move (program);
    // The listeners come off while the old list still holds the parameters, before it is cleared.
    for (const auto& stored : storedValues)
        stored.parameter->removeListener (&parameterEdits);
    storedValues.clear();
    for (const auto& spec : paramSpecs())
        if (auto* parameter = processor.parameters.getParameter (spec.id))
        {
            const auto stored = storedProgram.values.find (spec.id);
            // A parameter the program holds no value for is compared with its default.
            const float value = stored != storedProgram.values.end() ? stored->second : spec.def;
            storedValues.push_back ({parameter, parameter->convertTo0to1 (value)});
            parameter->addListener (&parameterEdits);
        }
    // Makes the next refreshEditedMark compare against the new snapshot, even if no parameter
    // moves.
    parameterEdits.happened.store (true);
}

void MorvelPanel::openProgramBrowser()
{
    std::vector<ProgramList::Program> programs;
    for (int program = 0; program < PresetManager::numPrograms; ++program)
    {
        const auto preset = processor.presetManager.getPreset (program);
        programs.push_back (
            {program, preset.name,
             program < PresetManager::numFactoryPresets ? preset.category : juce::String ("USER")});
    }
    const auto folder = processor.getUserFolder();
    browser.toFront (false);
    // Without a user folder the browser opens with no favourites marked.
    browser.open (std::move (programs),
                  folder != juce::File() ? readFavourites (favouritesFile (folder)) : std::set<int>{},
                  processor.presetManager.getCurrentIndex());
}
} // namespace morvel
