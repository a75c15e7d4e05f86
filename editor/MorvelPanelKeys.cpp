// The computer keyboard: notes to the on-screen keyboard, undo and redo.
#include "MorvelPanel.h"

#include "../processor/MorvelOneAudioProcessor.h"
#include "ui/Colours.h"

namespace morvel
{
void MorvelPanel::setUpKeyboard()
{
    keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour (0xffece7dc));
    keyboard.setColour (juce::MidiKeyboardComponent::blackNoteColourId, juce::Colour (0xff121316));
    keyboard.setColour (juce::MidiKeyboardComponent::keySeparatorLineColourId, juce::Colour (0xff9b968c));
    keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId,
                        ui::colours::red.withAlpha ((juce::uint8) 204));
    keyboard.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId,
                        ui::colours::amber.withAlpha ((juce::uint8) 76));
    keyboard.setAvailableRange (36, 96);
    keyboard.setScrollButtonsVisible (false);
    keyboard.setKeyWidth (29.4f);
    keyboard.setOctaveForMiddleC (4);
    keyboard.setBounds (106, 566, 1070, 146);
    addAndMakeVisible (keyboard);
}

bool MorvelPanel::textIsBeingEdited()
{
    return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr;
}

// Keys typed anywhere on the panel rise to it (a focused knob or button passes them on): the notes go to
// the on-screen keyboard, which plays them from the keys held. It handles its own while it has the focus.
bool MorvelPanel::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    if (handleUndoKey (key))
        return true;
    return origin != &keyboard && !textIsBeingEdited() && keyboard.keyPressed (key);
}

bool MorvelPanel::keyStateChanged (bool isKeyDown, juce::Component* origin)
{
    return origin != &keyboard && !textIsBeingEdited() && keyboard.keyStateChanged (isKeyDown);
}

bool MorvelPanel::handleUndoKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (!mods.isCommandDown() || mods.isAltDown() ||
        juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode()) != 'z')
        return false;
    const bool done = mods.isShiftDown() ? history.redo() : history.undo();
    refreshPresetControls();
    lockButton.setToggleState (processor.presetManager.keepsPattern(), juce::dontSendNotification);
    juce::ignoreUnused (done);
    return true;
}

void MorvelPanel::handleNoteOn (juce::MidiKeyboardState*, int, int note, float)
{
    // Host notes reach the keyboard state on the audio thread: only keys played on the panel count.
    if (juce::MessageManager::existsAndIsCurrentThread())
        patternActions.chosenRoot = note;
}

juce::Timer& MorvelPanel::keyboardRefresh() noexcept
{
    // The on-screen keyboard draws the keys that MIDI or the computer keys press from a 20 Hz timer of
    // its own, a base class it keeps private (a C-style cast reaches it): its tick joins the panel's
    // clock instead, so the keyboard adds no wake-ups of its own.
    return (juce::Timer&) keyboard;
}
} // namespace morvel
