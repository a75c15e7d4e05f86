/*
 * Builds a control's MIDI learn menu and the display's options menu, and carries out what is
 * picked in them. Each show function builds its menu, opens it asynchronously and hands the chosen
 * id to the matching apply function, so the ids in LearnChoice and OptionChoice tie building and
 * applying together. MIDI learn works on rows of the parameter table, so a parameter id is turned
 * into its row first. Menus, choosers and message boxes return at once; the work after a menu or
 * chooser happens in its callback.
 */
#include "ControlMenus.h"

#include "../../params/ParamSpecs.h"
#include "../../processor/MorvelOneAudioProcessor.h"
#include "../../processor/mpe/MpeMenu.h"
#include "../ManualHelp.h"

#include <memory>

namespace morvel
{
namespace control_menus
{
namespace
{
// The row is the distance of the found spec from the start of the table: a pointer to the fourth
// entry gives 3. This holds only while findParamSpec returns a pointer into paramSpecs() itself
// and not to a copy. An id that is not found gives -1.
int tableRow (const juce::String& parameterId)
{
    const auto* spec = findParamSpec (parameterId.toRawUTF8());
    return spec != nullptr ? (int) (spec - paramSpecs().data()) : -1;
}

void tell (juce::Component& owner, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Tuning", message, "OK",
                                            &owner);
}

void saveMappingAsTheDefault (MorvelOneAudioProcessor& processor, const ShowMessage& showMessage)
{
    const bool saved = processor.saveMidiLearnAsDefault();
    if (showMessage)
        showMessage (saved ? "MAPPING SAVED AS DEFAULT" : "MAPPING NOT SAVED: FILE CANNOT BE WRITTEN");
}

void chooseTuning (MorvelOneAudioProcessor& processor, juce::Component& owner, bool withMapping)
{
    // launchAsync returns at once and destroying a FileChooser closes its dialog, so the callback
    // holds a shared_ptr to its own chooser to keep it alive until a result arrives.
    auto scaleChooser = std::make_shared<juce::FileChooser> ("Load a Scala scale", juce::File(), "*.scl");
    juce::Component::SafePointer<juce::Component> safeOwner (&owner);
    scaleChooser->launchAsync (
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        [&processor, safeOwner, scaleChooser, withMapping] (const juce::FileChooser& chosen)
        {
            const auto scale = chosen.getResult();
            // A cancelled chooser gives an empty File, and the owner may have been deleted while
            // the dialog was open; either way nothing is loaded.
            if (scale == juce::File() || safeOwner == nullptr)
                return;
            if (!withMapping)
            {
                // The empty second file asks for the scale alone. loadFiles reports through its
                // return value: any text is shown to the user as a warning, an empty string needs
                // no message.
                const auto message = processor.tuning.loadFiles (scale, {});
                if (message.isNotEmpty())
                    tell (*safeOwner, message);
                return;
            }
            // The second chooser opens from the first one's callback, in the scale's folder.
            // Nothing has been loaded yet, so cancelling here drops the chosen scale too and the
            // current tuning stays.
            auto mapChooser = std::make_shared<juce::FileChooser> ("Load its keyboard mapping",
                                                                   scale.getParentDirectory(), "*.kbm");
            mapChooser->launchAsync (
                juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                [&processor, safeOwner, mapChooser, scale] (const juce::FileChooser& chosenMap)
                {
                    const auto map = chosenMap.getResult();
                    if (map == juce::File() || safeOwner == nullptr)
                        return;
                    const auto message = processor.tuning.loadFiles (scale, map);
                    if (message.isNotEmpty())
                        tell (*safeOwner, message);
                });
        });
}
} // namespace

juce::String controlTooltip (MorvelOneAudioProcessor& processor, const juce::String& parameterId)
{
    auto* parameter = processor.parameters.getParameter (parameterId);
    if (parameter == nullptr)
        return {};
    auto value = parameter->getCurrentValueAsText();
    // The unit is added only where the text lacks it: with the label Hz, "220" becomes "220 Hz",
    // while "2.20 kHz" already ends in it and stays.
    if (parameter->getLabel().isNotEmpty() && !value.endsWith (parameter->getLabel()))
        value << " " << parameter->getLabel();
    juce::String text = parameter->getName (64) + ": " + value;
    const int row = tableRow (parameterId);
    const int controller = processor.midiLearn.controllerOf (row);
    // Learning is tested before the learned controller, so a control being taught again shows the
    // prompt and not its old CC. The row check keeps a parameter outside the table, row -1, from
    // being shown as learning.
    if (processor.midiLearn.learningParameter() == row && row >= 0)
        text << "\nLearning: move a MIDI controller";
    else if (controller != MidiLearn::none)
        text << "\nMIDI CC " << controller;
    else
        text << "\nRight-click to learn a MIDI CC";
    return text;
}

juce::PopupMenu learnMenu (MorvelOneAudioProcessor& processor, const juce::String& parameterId)
{
    juce::PopupMenu menu;
    const int row = tableRow (parameterId);
    auto* parameter = processor.parameters.getParameter (parameterId);
    if (row < 0 || parameter == nullptr)
        return menu;
    const int controller = processor.midiLearn.controllerOf (row);
    menu.addSectionHeader (parameter->getName (64).toUpperCase() +
                           (controller != MidiLearn::none ? "  (CC " + juce::String (controller) + ")" : ""));
    if (processor.midiLearn.learningParameter() == row)
        menu.addItem (cancelLearning, "Cancel learning");
    else
        menu.addItem (learnController, "Learn MIDI CC");
    // The last argument enables the item, so with no controller assigned it is listed but greyed
    // out.
    menu.addItem (forgetController,
                  controller != MidiLearn::none ? "Forget CC " + juce::String (controller)
                                                : juce::String ("Forget CC"),
                  controller != MidiLearn::none);
    menu.addSeparator();
    menu.addItem (saveMappingAsDefault, "Save mapping as default");
    menu.addSeparator();
    menu.addItem (typeValue, "Type a value");
    return menu;
}

void applyLearnChoice (MorvelOneAudioProcessor& processor, const juce::String& parameterId, int choice,
                       const ShowMessage& showMessage)
{
    const int row = tableRow (parameterId);
    if (row < 0)
        return;
    switch (choice)
    {
    case learnController:
        processor.midiLearn.startLearning (row);
        break;
    case cancelLearning:
        processor.midiLearn.stopLearning();
        break;
    case forgetController:
        processor.midiLearn.forget (row);
        break;
    case saveMappingAsDefault:
        saveMappingAsTheDefault (processor, showMessage);
        break;
    // Closing the menu without a choice arrives as 0 and does nothing; typeValue ends here too
    // when showLearnMenu was given no typeAValue.
    default:
        break;
    }
}

void showLearnMenu (MorvelOneAudioProcessor& processor, const juce::String& parameterId,
                    juce::Component& target, ShowMessage showMessage, std::function<void()> afterMenu,
                    std::function<void()> typeAValue)
{
    learnMenu (processor, parameterId)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                        [&processor, parameterId, showMessage, afterMenu, typeAValue] (int choice)
                        {
                            if (choice == typeValue && typeAValue)
                            {
                                typeAValue();
                                return;
                            }
                            applyLearnChoice (processor, parameterId, choice, showMessage);
                            if (afterMenu)
                                afterMenu();
                        });
}

juce::PopupMenu optionsMenu (MorvelOneAudioProcessor& processor)
{
    juce::PopupMenu menu;
    const auto tuningName = processor.tuning.name();
    menu.addSectionHeader ("TUNING: " + (processor.tuning.isLoaded() ? tuningName.toUpperCase() : "12-TET"));
    menu.addItem (loadScale, "Load tuning (.scl)...");
    menu.addItem (loadScaleAndMapping, "Load tuning with keyboard mapping (.scl, .kbm)...");
    menu.addItem (resetTuning, "Reset to 12-TET", processor.tuning.isLoaded());
    menu.addSectionHeader ("MIDI");
    // The true keeps the item enabled; the last argument is its tick, which shows the current
    // setting.
    menu.addItem (toggleProgramChange, "Program change selects programs", true,
                  processor.midiProgramChange.isEnabled());
    menu.addItem (saveMappingDefault, "Save mapping as default");
    addMpeMenuItems (menu, processor.mpeOptions, firstMpeItem, true);
    menu.addSeparator();
    menu.addItem (openTheManual, "Manual...");
    return menu;
}

void applyOptionChoice (MorvelOneAudioProcessor& processor, int choice, juce::Component& owner,
                        const ShowMessage& showMessage)
{
    switch (choice)
    {
    case loadScale:
        chooseTuning (processor, owner, false);
        break;
    case loadScaleAndMapping:
        chooseTuning (processor, owner, true);
        break;
    case resetTuning:
        processor.tuning.reset();
        break;
    case toggleProgramChange:
        processor.midiProgramChange.setEnabled (!processor.midiProgramChange.isEnabled());
        break;
    case saveMappingDefault:
        saveMappingAsTheDefault (processor, showMessage);
        break;
    case openTheManual:
        manual_help::openManual (&owner);
        break;
    default:
        // Ids not handled above end up here, among them the 0 of a dismissed menu. firstMpeItem is
        // the same base that optionsMenu passes to addMpeMenuItems, and the two must agree for an
        // id to mean the same item.
        applyMpeMenuChoice (processor.mpeOptions, choice, firstMpeItem);
        break;
    }
}

void showOptionsMenu (MorvelOneAudioProcessor& processor, juce::Component& target, ShowMessage showMessage,
                      std::function<void()> afterMenu)
{
    juce::Component::SafePointer<juce::Component> safeTarget (&target);
    optionsMenu (processor).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                                           [&processor, safeTarget, showMessage, afterMenu] (int choice)
                                           {
                                               // The target may be deleted while the menu is open,
                                               // and the choice needs it as the owner of choosers
                                               // and dialogs.
                                               if (safeTarget == nullptr)
                                                   return;
                                               // Runs before the choice is applied, so that a
                                               // chooser or dialog opened by the choice comes after
                                               // afterMenu has moved the focus.
                                               if (afterMenu)
                                                   afterMenu();
                                               applyOptionChoice (processor, choice, *safeTarget,
                                                                  showMessage);
                                           });
}
} // namespace control_menus
} // namespace morvel
