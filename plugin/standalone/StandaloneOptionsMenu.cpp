/*
 * Builds the Options menu and carries out its choices, the two tied together only by item numbers.
 * A choice refused here goes on to the framework's handler, so our numbers must stay clear of 1 to
 * 4.
 */
#include "StandaloneOptionsMenu.h"

#include "../../processor/MorvelOneAudioProcessor.h"
#include "../../processor/mpe/MpeMenu.h"

namespace morvel
{
juce::PopupMenu standaloneOptionsMenu (const MorvelOneAudioProcessor* processor)
{
    // The framework's items, with the numbers its window's handler expects.
    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("Audio/MIDI Settings..."));
    menu.addSeparator();
    menu.addItem (2, TRANS ("Save current state..."));
    menu.addItem (3, TRANS ("Load a saved state..."));
    menu.addSeparator();
    menu.addItem (4, TRANS ("Reset to default state"));
    if (processor != nullptr)
    {
        menu.addSeparator();
        menu.addSectionHeader ("MIDI");
        menu.addItem (standaloneProgramChangeItem, "Program change selects programs", true,
                      processor->midiProgramChange.isEnabled());
        addMpeMenuItems (menu, processor->mpeOptions, standaloneMpeItems, false);
    }
    return menu;
}

bool applyStandaloneOption (MorvelOneAudioProcessor* processor, int choice)
{
    // Needs the same item base as the menu was built with; a choice not taken here is then
    // compared with the program change item.
    if (processor != nullptr && applyMpeMenuChoice (processor->mpeOptions, choice, standaloneMpeItems))
        return true;
    if (processor == nullptr || choice != standaloneProgramChangeItem)
        return false;
    // Flips the state as it is now, which may differ from the tick if it changed while the menu
    // was open.
    processor->midiProgramChange.setEnabled (!processor->midiProgramChange.isEnabled());
    return true;
}
} // namespace morvel
