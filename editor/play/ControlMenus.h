#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace morvel
{
class MorvelOneAudioProcessor;

/** The panel's menus for playing: a control's MIDI learn menu and the display's options menu. Each
    menu is built and its choice applied by separate calls, so that both can be tested without a
    window. */
namespace control_menus
{
enum LearnChoice
{
    learnController = 1,
    cancelLearning,
    forgetController,
    saveMappingAsDefault,
    typeValue
};

/** "Cutoff: 2.20 kHz", then the learned controller (or how to learn one). */
juce::String controlTooltip (MorvelOneAudioProcessor& processor, const juce::String& parameterId);

juce::PopupMenu learnMenu (MorvelOneAudioProcessor& processor, const juce::String& parameterId);
/** A result to tell the user ("MAPPING NOT SAVED: ...") goes to showMessage, the display's message line. */
using ShowMessage = std::function<void (const juce::String&)>;

void applyLearnChoice (MorvelOneAudioProcessor& processor, const juce::String& parameterId, int choice,
                       const ShowMessage& showMessage = {});
/** afterMenu runs once the menu closes, chosen or not (the panel takes the keyboard focus back), but
    for "Type a value", which calls typeAValue instead (the field then takes the focus). */
void showLearnMenu (MorvelOneAudioProcessor& processor, const juce::String& parameterId,
                    juce::Component& target, ShowMessage showMessage = {},
                    std::function<void()> afterMenu = {}, std::function<void()> typeAValue = {});

enum OptionChoice
{
    loadScale = 101,
    loadScaleAndMapping,
    resetTuning,
    toggleProgramChange,
    saveMappingDefault,
    openTheManual = 190,
    firstMpeItem = 200 ///< the per-note expression items (processor/mpe/MpeMenu.h) from here on
};

juce::PopupMenu optionsMenu (MorvelOneAudioProcessor& processor);
/** File choices open a chooser; a refused file is told in one line. */
void applyOptionChoice (MorvelOneAudioProcessor& processor, int choice, juce::Component& owner,
                        const ShowMessage& showMessage = {});
void showOptionsMenu (MorvelOneAudioProcessor& processor, juce::Component& target,
                      ShowMessage showMessage = {}, std::function<void()> afterMenu = {});
} // namespace control_menus
} // namespace morvel
