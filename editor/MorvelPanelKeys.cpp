// The computer keyboard: notes to the on-screen keyboard, undo and redo, the focus walk and shortcuts.
#include "MorvelPanel.h"

#include "../params/ParamSpecs.h"
#include "../processor/MorvelOneAudioProcessor.h"
#include "PanelControlTable.h"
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
    const auto mods = key.getModifiers();
    if (key.isKeyCode (juce::KeyPress::tabKey) && !mods.isCommandDown() && !mods.isAltDown())
    {
        moveFocus (!mods.isShiftDown());
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::F6Key) && !mods.isCommandDown() && !mods.isAltDown())
    {
        moveToSection (!mods.isShiftDown());
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::F10Key) && mods.isShiftDown())
        return openFocusedContextMenu();
    if (!textIsBeingEdited() && !mods.isCommandDown() && !mods.isAltDown())
    {
        // The same calls as the arrow buttons: one undoable step, the host and the display told.
        const auto typed = key.getTextCharacter();
        if (typed == previousProgramKey && prevButton.onClick)
        {
            prevButton.onClick();
            return true;
        }
        if (typed == nextProgramKey && nextButton.onClick)
        {
            nextButton.onClick();
            return true;
        }
        const bool activates =
            key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::spaceKey);
        auto* focused = getCurrentlyFocusedComponent();
        if (activates && focused == &oled)
        {
            openProgramBrowser();
            return true;
        }
        // Enter on a knob: "Type a value", as its menu offers.
        if (auto* knob = dynamic_cast<ui::Learnable<juce::Slider>*> (focused);
            knob != nullptr && key.isKeyCode (juce::KeyPress::returnKey) &&
            knob->getComponentID().isNotEmpty())
        {
            valueEntry.open (*knob, knob->getComponentID());
            return true;
        }
        if (activates && focused == &presetNameField)
        {
            presetNameField.showEditor();
            return true;
        }
        // Enter clicks a focused button by itself; Space does here.
        if (auto* button = dynamic_cast<juce::TextButton*> (focused); button != nullptr && activates)
        {
            button->triggerClick();
            return true;
        }
    }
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

std::vector<juce::Component*> MorvelPanel::focusOrder()
{
    std::vector<juce::Component*> order{&presetNameField, &prevButton, &nextButton,
                                        &userSlotBox,     &saveButton, &oled};
    const auto& rows = panelControlRows();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (auto* control = findChildWithID (paramSpec (rows[i].parameter).id))
            order.push_back (control);
        if (i + 1 == panelOutputRows)
            order.insert (order.end(), outputControls.begin(), outputControls.end());
        // The sequencer's own row and grid follow its arpeggiator's controls, inside its section.
        if (i + 1 == panelRowsBeforeStepGrid)
            for (auto* pattern : std::initializer_list<juce::Component*>{
                     &randomButton, &clearButton, &lockButton, &patternButton, &stepGrid})
                order.push_back (pattern);
    }
    for (auto* play : std::initializer_list<juce::Component*>{&pitchWheelWidget, &modWheelWidget, &keyboard})
        order.push_back (play);
    return order;
}

void MorvelPanel::numberFocusOrder()
{
    focusCycle = focusOrder();
    int place = 0;
    for (auto* control : focusCycle)
        control->setExplicitFocusOrder (++place);
}

void MorvelPanel::addOutputControl (juce::Button& control)
{
    addAndMakeVisible (control);
    control.setWantsKeyboardFocus (true);
    // A click leaves the focus where it was, on the panel for the note keys.
    control.setMouseClickGrabsKeyboardFocus (false);
    outputControls.push_back (&control);
    numberFocusOrder();
}

void MorvelPanel::setUpKeyboardFocus()
{
    numberFocusOrder();
    for (auto* control : focusCycle)
    {
        control->setWantsKeyboardFocus (true);
        if (const auto* spec = findParamSpec (control->getComponentID().toRawUTF8()))
        {
            control->setTitle (spec->name);
            // A click plays with the control and leaves the focus on the panel, for the note keys.
            control->setMouseClickGrabsKeyboardFocus (false);
            if (dynamic_cast<juce::Slider*> (control) != nullptr ||
                dynamic_cast<juce::ToggleButton*> (control) != nullptr)
                control->addKeyListener (&controlKeys);
        }
    }
    lockButton.addKeyListener (&controlKeys);
    presetNameField.setTitle ("Program name");
    prevButton.setTitle ("Previous program");
    nextButton.setTitle ("Next program");
    userSlotBox.setTitle ("User slot");
    saveButton.setTitle ("Save to the user slot");
    oled.setTitle ("Display (Enter opens the program browser)");
    randomButton.setTitle ("Random pattern");
    clearButton.setTitle ("Clear the pattern");
    lockButton.setTitle ("Lock the pattern");
    patternButton.setTitle ("Pattern menu");
    stepGrid.setTitle ("Step grid");
    pitchWheelWidget.setTitle ("Pitch wheel");
    modWheelWidget.setTitle ("Mod wheel");
    keyboard.setTitle ("Keyboard");
    oled.setMouseClickGrabsKeyboardFocus (false);
    addChildComponent (focusRing);
}

void MorvelPanel::moveFocus (bool forwards)
{
    auto* focused = getCurrentlyFocusedComponent();
    // In the open browser the walk goes round the browser's own controls, in the framework's order.
    const bool inBrowser = browser.isVisible() && (focused == &browser || browser.isParentOf (focused));
    std::vector<juce::Component*> reachable;
    for (auto* control :
         inBrowser ? browser.createKeyboardFocusTraverser()->getAllComponents (&browser) : focusCycle)
        if (control->isShowing() && control->isEnabled())
            reachable.push_back (control);
    if (reachable.empty())
        return;
    // From inside a control (the name field's editor) the walk goes on from the control.
    auto place = std::find_if (reachable.begin(), reachable.end(),
                               [focused] (juce::Component* control)
                               { return control == focused || control->isParentOf (focused); });
    juce::Component* next = nullptr;
    if (place == reachable.end())
        next = forwards ? reachable.front() : reachable.back();
    else if (forwards)
        next = std::next (place) == reachable.end() ? reachable.front() : *std::next (place);
    else
        next = place == reachable.begin() ? reachable.back() : *std::prev (place);
    next->grabKeyboardFocus();
    // The desktop tells focus changes later, from its message loop: the ring moves now.
    focusRing.keysMovedFocus();
}

void MorvelPanel::moveToSection (bool forwards)
{
    // The first control of each section, as the walk meets them: the program row, the output, the
    // oscillators, filter, envelopes, modulation, sequencer, effects and the playing controls.
    std::vector<juce::Component*> starts{&presetNameField};
    for (const auto first : {Param::master_vol, Param::osc1_wave, Param::filter_mode, Param::f_attack,
                             Param::lfo1_shape, Param::arp_mode, Param::fx_od_on})
        if (auto* control = findChildWithID (paramSpec (first).id))
            starts.push_back (control);
    starts.push_back (&pitchWheelWidget);

    auto* focused = getCurrentlyFocusedComponent();
    const auto placeOf = [this] (juce::Component* c)
    { return (int) (std::find (focusCycle.begin(), focusCycle.end(), c) - focusCycle.begin()); };
    auto here = (int) focusCycle.size();
    for (size_t i = 0; i < focusCycle.size(); ++i)
        if (focusCycle[i] == focused || focusCycle[i]->isParentOf (focused))
            here = (int) i;
    juce::Component* next = nullptr;
    if (forwards)
    {
        for (auto* start : starts)
            if (here == (int) focusCycle.size() || placeOf (start) > here)
            {
                next = start;
                break;
            }
        if (next == nullptr)
            next = starts.front();
    }
    else
    {
        // Back to the start of this section, or from its start to the one before.
        for (auto it = starts.rbegin(); it != starts.rend(); ++it)
            if (here != (int) focusCycle.size() && placeOf (*it) < here)
            {
                next = *it;
                break;
            }
        if (next == nullptr)
            next = starts.back();
    }
    next->grabKeyboardFocus();
    focusRing.keysMovedFocus();
}

bool MorvelPanel::openFocusedContextMenu()
{
    auto* focused = getCurrentlyFocusedComponent();
    std::function<void()>* menu = nullptr;
    if (auto* knob = dynamic_cast<ui::Learnable<juce::Slider>*> (focused))
        menu = &knob->onContextMenu;
    else if (auto* button = dynamic_cast<ui::Learnable<juce::ToggleButton>*> (focused))
        menu = &button->onContextMenu;
    else if (auto* strip = dynamic_cast<ui::Learnable<ui::ChoiceStrip>*> (focused))
        menu = &strip->onContextMenu;
    else if (focused == &oled)
        menu = &oled.onContextMenu;
    if (menu == nullptr || !*menu)
        return false;
    (*menu)();
    return true;
}
} // namespace morvel
