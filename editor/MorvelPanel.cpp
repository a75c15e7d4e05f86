#include "MorvelPanel.h"

#include "../params/ParamSpecs.h"
#include "../presets/Favourites.h"
#include "../processor/MorvelOneAudioProcessor.h"
#include "PanelControlTable.h"
#include "PatternButtons.h"
#include "PatternMemoryPanel.h"
#include "play/ControlMenus.h"
#include "ui/Colours.h"
#include "ui/ProgramLabels.h"
#include "ui/RefreshTimer.h"

#include <algorithm>

namespace morvel
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
} // namespace

MorvelPanel::MorvelPanel (MorvelOneAudioProcessor& p)
    : processor (p), displayValues (p), history (p), patternActions (p, history),
      patternMenu (patternActions, history, [this] (const juce::String& text) { oled.showMessage (text); }),
      tubeBay (displayValues), oled (displayValues), meter (displayValues), prevButton ("<"),
      nextButton (">"), saveButton ("SAVE"), randomButton ("GEN"), clearButton ("CLR"),
      stepGrid (&p.acidPattern, [this] { return playheadStep(); }),
      midiHandle ([this] { return patternActions.clipForDragging(); }),
      pitchWheelWidget (true, [this] (float value) { processor.pitchWheel.store (value); }),
      modWheelWidget (false, [this] (float value) { processor.modWheel.store (value); }),
      keyboard (p.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
{
    setLookAndFeel (&lookAndFeel);
    setSize (designWidth, designHeight);

    tubeBay.setBounds (310, 20, 252, 112);
    addAndMakeVisible (tubeBay);
    oled.setBounds (572, 20, 330, 112);
    addAndMakeVisible (oled);
    meter.setBounds (1150, 30, 24, 92);
    addAndMakeVisible (meter);

    presetNameField.setBounds (580, 24, 314, 26);
    presetNameField.setFont (ui::MorvelLookAndFeel::boldMono (17.0f));
    presetNameField.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    presetNameField.setColour (juce::TextEditor::textColourId, ui::colours::glow);
    presetNameField.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    presetNameField.setColour (juce::TextEditor::focusedOutlineColourId,
                               ui::colours::amber.withAlpha ((juce::uint8) 153));
    presetNameField.setColour (juce::TextEditor::highlightColourId,
                               ui::colours::red.withAlpha ((juce::uint8) 128));
    presetNameField.setIndents (2, 2);
    presetNameField.setMaximumLength (22);
    addAndMakeVisible (presetNameField);

    prevButton.setBounds (580, 102, 32, 22);
    nextButton.setBounds (616, 102, 32, 22);
    // Wide enough for "U100 " and a name of the longest length the name field takes.
    userSlotBox.setBounds (654, 102, 186, 22);
    saveButton.setBounds (846, 102, 54, 22);
    saveButton.setColour (juce::TextButton::buttonColourId, ui::colours::red);
    for (auto* button : {&prevButton, &nextButton, &saveButton, &randomButton, &clearButton})
        addAndMakeVisible (*button);

    refreshUserSlotNames();
    userSlotBox.setSelectedId (1, juce::dontSendNotification);
    addAndMakeVisible (userSlotBox);
    // These lie over the display's lower edge, which the scope's trace redraws many times a second:
    // copied from a picture of their own there, not drawn again each time.
    for (auto* overScope :
         std::initializer_list<juce::Component*>{&prevButton, &nextButton, &userSlotBox, &saveButton})
        overScope->setBufferedToImage (true);

    installPresetCallbacks();

    addControlRows (0, panelRowsBeforeStepGrid);

    randomButton.setBounds (562, 368, 62, 24);
    randomButton.setButtonText ("RANDOM");
    clearButton.setBounds (562, 400, 62, 24);
    clearButton.setButtonText ("CLEAR");
    randomButton.onClick = [this] { randomisePattern(); };
    clearButton.onClick = [this] { clearPattern(); };
    stepGrid.setBounds (22, 456, 700, 90);
    addAndMakeVisible (stepGrid);
    installPatternControls();

    addControlRows (panelRowsBeforeStepGrid, panelControlRows().size());
    pitchWheelWidget.setBounds (24, 566, 34, 146);
    addAndMakeVisible (pitchWheelWidget);
    modWheelWidget.setBounds (62, 566, 34, 146);
    addAndMakeVisible (modWheelWidget);

    setUpKeyboard();

    refreshPresetControls();
    shownStatus = statusInputs();
    for (auto* widget : {static_cast<ui::RefreshTimer*> (&tubeBay), static_cast<ui::RefreshTimer*> (&oled),
                         static_cast<ui::RefreshTimer*> (&meter), static_cast<ui::RefreshTimer*> (&stepGrid)})
        widget->driveFromOutside();
    keyboardRefresh().stopTimer();
    // Whatever the mouse does on the panel may change what the clock polls: the full rate at once.
    addMouseListener (this, true);
    frameClock = juce::VBlankAttachment (this,
                                         [this]
                                         {
                                             const auto now = juce::Time::getMillisecondCounterHiRes();
                                             onDisplayFrame (now, showingAt (now));
                                         });
    installPlayMenus();
}

void MorvelPanel::installPlayMenus()
{
    auto learnable = [this] (auto& control, const juce::String& parameterId)
    {
        control.onContextMenu = [this, &control, parameterId]
        {
            control_menus::showLearnMenu (
                processor, parameterId, control,
                [this] (const juce::String& text) { oled.showMessage (text); }, refocusAfterMenu());
        };
        control.tooltipText = [this, parameterId]
        { return control_menus::controlTooltip (processor, parameterId); };
    };
    addChildComponent (valueBubble);
    for (auto& knob : knobs)
    {
        auto& slider = knob->slider;
        learnable (slider, slider.getComponentID());
        // The framework's bubble keeps a fixed distance that lands on a neighbour: ours sits against
        // the knob on a side that is free.
        slider.setPopupDisplayEnabled (false, false, nullptr);
        slider.onValueChange = [this, &slider]
        {
            if (turningKnob == &slider || slider.isMouseOver (true))
                valueBubble.showFor (slider, slider.getTextFromValue (slider.getValue()));
        };
        slider.onDragStart = [this, &slider]
        {
            turningKnob = &slider;
            slider.onValueChange();
        };
        slider.onDragEnd = [this] { turningKnob = nullptr; };
    }
    for (auto& panelSwitch : switches)
        learnable (panelSwitch->button, panelSwitch->button.getComponentID());
    for (auto& strip : strips)
        if (auto* control = dynamic_cast<ui::Learnable<ui::ChoiceStrip>*> (strip.get()))
            learnable (*control, control->getComponentID());

    oled.onContextMenu = [this]
    {
        control_menus::showOptionsMenu (
            processor, oled, [this] (const juce::String& text) { oled.showMessage (text); },
            refocusAfterMenu());
    };
    oled.onProgramLineClicked = [this] { openProgramBrowser(); };
    presetNameField.setTooltip ("Click to rename; SAVE keeps the sound under this name");
    prevButton.setTooltip ("Previous program");
    nextButton.setTooltip ("Next program");
    userSlotBox.setTooltip ("User slot: choose one to play it, or as the place SAVE stores into");
    saveButton.setTooltip ("Save the sound into the chosen user slot");
    randomButton.setTooltip ("Random pattern");
    clearButton.setTooltip ("Clear the pattern");

    browser.setBounds (320, 136, ProgramBrowser::designWidth, ProgramBrowser::designHeight);
    browser.setVisible (false);
    addChildComponent (browser);
    browser.onAudition = [this] (int program)
    {
        processor.programChanger.select (program);
        refreshPresetControls();
    };
    browser.onChoose = [this] (int program)
    {
        if (processor.presetManager.getCurrentIndex() != program)
        {
            processor.programChanger.select (program);
            refreshPresetControls();
        }
    };
    browser.onFavouritesChanged = [this] (const std::set<int>& marks)
    {
        if (processor.getUserFolder() == juce::File() ||
            writeFavourites (favouritesFile (processor.getUserFolder()), marks))
            return true;
        oled.showMessage ("FAVOURITES NOT SAVED: FILE CANNOT BE WRITTEN");
        return false;
    };
    // A bank that did not read as written is told once the panel is there to tell it.
    if (const auto notice = processor.presetManager.userBankNotice(); notice.isNotEmpty())
        oled.showMessage (notice);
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
    browser.open (std::move (programs),
                  folder != juce::File() ? readFavourites (favouritesFile (folder)) : std::set<int>{},
                  processor.presetManager.getCurrentIndex());
}

MorvelPanel::~MorvelPanel()
{
    // The window's grid edits through this panel's history.
    if (patternMemoryWindow != nullptr)
        delete patternMemoryWindow.getComponent();
    for (const auto& stored : storedValues)
        stored.parameter->removeListener (&parameterEdits);
    processor.editorFramesStopped();
    processor.keyboardState.removeListener (this);
    setLookAndFeel (nullptr);
}

void MorvelPanel::installPresetCallbacks()
{
    auto& presets = processor.presetManager;
    prevButton.onClick = [this, &presets]
    {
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
    const int slot = juce::jlimit (0, PresetManager::numUserPresets - 1, userSlotBox.getSelectedId() - 1);
    const auto name = presetNameField.getText();
    auto save = [this, slot, name]
    {
        const auto saved = processor.presetManager.saveToUserSlot (slot, name);
        if (saved.message.isNotEmpty())
            oled.showMessage (saved.message);
        refreshUserSlotNames();
        refreshPresetControls();
    };
    const auto occupant = processor.presetManager.getPreset (PresetManager::numFactoryPresets + slot);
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
        if (userSlotBox.getNumItems() <= slot)
            userSlotBox.addItem (text, slot + 1);
        else if (userSlotBox.getItemText (slot) != text)
            userSlotBox.changeItemText (slot + 1, text);
    }
}

bool MorvelPanel::soundDiffersFromStoredProgram() const
{
    return processor.acidPattern.load() != storedProgram.pattern || parametersDifferFromStored();
}

bool MorvelPanel::parametersDifferFromStored() const
{
    return std::any_of (storedValues.begin(), storedValues.end(),
                        [] (const StoredValue& stored)
                        { return std::abs (stored.parameter->getValue() - stored.normalised) > 1.0e-4f; });
}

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
    for (const auto& stored : storedValues)
        stored.parameter->removeListener (&parameterEdits);
    storedValues.clear();
    for (const auto& spec : paramSpecs())
        if (auto* parameter = processor.parameters.getParameter (spec.id))
        {
            const auto stored = storedProgram.values.find (spec.id);
            const float value = stored != storedProgram.values.end() ? stored->second : spec.def;
            storedValues.push_back ({parameter, parameter->convertTo0to1 (value)});
            parameter->addListener (&parameterEdits);
        }
    parameterEdits.happened.store (true);
}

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

void MorvelPanel::addControlRows (size_t begin, size_t end)
{
    const auto& rows = panelControlRows();
    for (size_t i = begin; i < end; ++i)
    {
        const auto& row = rows[i];
        const auto& spec = paramSpec (row.parameter);
        switch (row.kind)
        {
        case PanelControlRow::Kind::knob:
            addKnob (spec.id, row.caption, row.x, row.y, row.width);
            break;
        case PanelControlRow::Kind::toggle:
            addSwitch (spec.id, row.caption, {row.x, row.y, row.width, row.height});
            break;
        case PanelControlRow::Kind::strip:
            addChoiceStrip (spec.id, row.iconStyle, row.vertical, {row.x, row.y, row.width, row.height},
                            spec.labels.toStringArray());
            break;
        }
    }
}

void MorvelPanel::addKnob (const char* parameterId, const char* caption, int x, int y, int size)
{
    auto knob = std::make_unique<PanelKnob>();
    auto& slider = knob->slider;
    slider.setComponentID (parameterId);
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRotaryParameters (1.2f * pi, 2.8f * pi, true);
    slider.setMouseDragSensitivity (160);
    slider.setPopupDisplayEnabled (true, true, this, 2000);
    slider.setBounds (x, y, size, size);
    addAndMakeVisible (slider);

    auto& label = knob->caption;
    label.setText (caption, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (ui::MorvelLookAndFeel::boldSans (9.5f));
    label.setColour (juce::Label::textColourId, ui::colours::cream.withAlpha ((juce::uint8) 230));
    label.setInterceptsMouseClicks (false, false);
    label.setBounds (x - 8, y + size, size + 16, 13);
    addAndMakeVisible (label);

    if (auto* parameter = processor.parameters.getParameter (parameterId))
    {
        knob->attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            processor.parameters, parameterId, slider);
        const float defaultValue =
            parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue()));
        slider.setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::altModifier);
    }
    knobs.push_back (std::move (knob));
}

void MorvelPanel::addSwitch (const char* parameterId, const char* caption, juce::Rectangle<int> bounds)
{
    auto panelSwitch = std::make_unique<PanelSwitch>();
    auto& button = panelSwitch->button;
    button.setComponentID (parameterId);
    button.setButtonText (caption);
    button.setBounds (bounds);
    button.setClickingTogglesState (true);
    addAndMakeVisible (button);

    if (processor.parameters.getParameter (parameterId) != nullptr)
        panelSwitch->attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            processor.parameters, parameterId, button);
    switches.push_back (std::move (panelSwitch));
}

void MorvelPanel::addChoiceStrip (const char* parameterId, int iconStyle, bool vertical,
                                  juce::Rectangle<int> bounds, const juce::StringArray& captions)
{
    auto* parameter = processor.parameters.getParameter (parameterId);
    if (parameter == nullptr)
    {
        jassertfalse; // every strip of the table names a choice parameter of the layout
        return;
    }
    auto strip = std::make_unique<ui::Learnable<ui::ChoiceStrip>> (*parameter, iconStyle, vertical, captions);
    strip->setComponentID (parameterId);
    strip->setBounds (bounds);
    addAndMakeVisible (*strip);
    strips.push_back (std::move (strip));
}

void MorvelPanel::refreshPresetControls()
{
    const int current = processor.presetManager.getCurrentIndex();
    rememberStoredProgram (processor.presetManager.getPreset (current));
    presetNameField.setText (storedProgram.name);
    oled.setEditedMark (soundDiffersFromStoredProgram());
    if (current >= PresetManager::numFactoryPresets)
        userSlotBox.setSelectedId (current - PresetManager::numFactoryPresets + 1,
                                   juce::dontSendNotification);
    repaint();
}

void MorvelPanel::clearPattern()
{
    history.changePattern (patternbuttons::clearedPattern(), "Clear");
}

void MorvelPanel::randomisePattern()
{
    juce::Random random; // seeded from the clock and other changing sources on every click
    random.setSeedRandomly();
    history.changePattern (patternbuttons::randomPattern (random), "Random");
}

void MorvelPanel::openPatternMemory()
{
    if (patternMemoryWindow != nullptr)
    {
        patternMemoryWindow->toFront (true);
        return;
    }
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (new PatternMemoryPanel (processor, history));
    options.dialogTitle = "Pattern memory";
    options.componentToCentreAround = this;
    options.useNativeTitleBar = false;
    options.resizable = false;
    patternMemoryWindow = options.launchAsync();
}

void MorvelPanel::installPatternControls()
{
    stepGrid.onEdited = [this] (const PatternBytes& before) { history.patternEdited (before, "Step grid"); };

    // One row between the arpeggiator's switches and the step grid: the lock, the menu and, at the
    // grid's right end, the MIDI handle.
    lockButton.setBounds (300, 432, 58, 22);
    lockButton.setToggleState (processor.presetManager.keepsPattern(), juce::dontSendNotification);
    lockButton.onClick = [this] { processor.presetManager.setKeepPattern (lockButton.getToggleState()); };
    oled.onLockChanged = [this]
    { lockButton.setToggleState (processor.presetManager.keepsPattern(), juce::dontSendNotification); };
    addAndMakeVisible (lockButton);
    patternButton.setBounds (364, 432, 76, 22);
    patternButton.onClick = [this] { patternMenu.showFor (patternButton, refocusAfterMenu()); };
    addAndMakeVisible (patternButton);
    patternMenu.dialogParent = this;
    patternMenu.openPatternMemory = [this] { openPatternMemory(); };
    midiHandle.setBounds (660, 432, 62, 22);
    midiHandle.onClipFailed = [this] { oled.showMessage ("WRITING THE CLIP FAILED"); };
    addAndMakeVisible (midiHandle);

    // The panel holds the keyboard focus where a click lands on nothing that takes it, so the computer
    // keys play notes without a click on the on-screen keyboard first.
    setWantsKeyboardFocus (true);
    addKeyListener (this);
    keyboard.addKeyListener (this);
    processor.keyboardState.addListener (this);
}

std::function<void()> MorvelPanel::refocusAfterMenu()
{
    return [safePanel = juce::Component::SafePointer<MorvelPanel> (this)]
    {
        if (safePanel != nullptr && safePanel->isShowing())
            safePanel->grabKeyboardFocus();
    };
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

bool MorvelPanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    return files.size() == 1 && juce::File (files[0]).hasFileExtension ("mid;midi");
}

void MorvelPanel::filesDropped (const juce::StringArray& files, int x, int y)
{
    if (!stepGrid.getBounds().contains (x, y) || files.isEmpty())
        return;
    const auto result = patternActions.importClip (juce::File (files[0]));
    oled.showMessage (result.wasOk() ? "CLIP IMPORTED" : result.getErrorMessage());
}

void MorvelPanel::mouseEnter (const juce::MouseEvent&)
{
    mouseMovedOver();
}

void MorvelPanel::mouseMove (const juce::MouseEvent&)
{
    mouseMovedOver();
}

void MorvelPanel::mouseMovedOver()
{
    lastMouseMoveMs = juce::Time::getMillisecondCounterHiRes();
    if (tooltips == nullptr)
        tooltips = std::make_unique<juce::TooltipWindow> (this, 700);
}

void MorvelPanel::mouseDown (const juce::MouseEvent&)
{
    pace.wake();
}

void MorvelPanel::mouseDrag (const juce::MouseEvent&)
{
    pace.wake();
}

void MorvelPanel::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    pace.wake();
}

void MorvelPanel::onDisplayFrame (double nowMs, bool showing)
{
    processor.onEditorFrame();
    if (tooltips != nullptr &&
        (!isMouseOverOrDragging (true) ||
         juce::Time::getMillisecondCounterHiRes() - lastMouseMoveMs > restMsBeforeNoTooltips))
        tooltips = nullptr;
    // Sound (a note from a MIDI port, a host's playback) brings the full rate back within a frame.
    if (pace.isQuiet() && meter.wouldRise (displayValues.outputPeak()))
        pace.wake();
    if (pace.isDue (nowMs))
        pace.ticked (nowMs, showing && refreshTick());
}

juce::Timer& MorvelPanel::keyboardRefresh() noexcept
{
    // The on-screen keyboard draws the keys that MIDI or the computer keys press from a 20 Hz timer of
    // its own, a base class it keeps private (a C-style cast reaches it): its tick joins the panel's
    // clock instead, so the keyboard adds no wake-ups of its own.
    return (juce::Timer&) keyboard;
}

bool MorvelPanel::showingAt (double nowMs)
{
    // Whether the window is minimised costs a round trip to the display server: asked twice a second.
    if (nowMs - lastShowingCheckMs >= 500.0)
    {
        lastShowingCheckMs = nowMs;
        const auto wasOnScreen = onScreen;
        onScreen = isShowing();
        // Shown in a window that has the focus and nothing in it does: the panel takes it, so the
        // computer keys play from the start.
        if (onScreen && !wasOnScreen && getCurrentlyFocusedComponent() == nullptr && getPeer() != nullptr &&
            getPeer()->isFocused())
            grabKeyboardFocus();
    }
    return onScreen;
}

bool MorvelPanel::refreshTick()
{
    bool changed = false;
    for (auto* widget : {static_cast<ui::RefreshTimer*> (&oled), static_cast<ui::RefreshTimer*> (&tubeBay),
                         static_cast<ui::RefreshTimer*> (&meter), static_cast<ui::RefreshTimer*> (&stepGrid)})
    {
        widget->timerCallback();
        changed = widget->takeActivity() || changed;
    }

    keyboardRefresh().timerCallback();

    refreshEditedMark();

    // The raw values are compared, not the texts: nothing is formatted while nothing changes.
    const auto status = statusInputs();
    if (status != shownStatus)
    {
        shownStatus = status;
        repaint (statusBox);
        changed = true;
    }
    return changed;
}

std::array<float, 4> MorvelPanel::statusInputs() const
{
    return {rawParameter ("arp_sync"), processor.hostSuppliesClock.load() ? 1.0f : 0.0f,
            rawParameter ("arp_bpm"), rawParameter ("arp_pattern")};
}

float MorvelPanel::rawParameter (const char* parameterId) const
{
    const auto* value = processor.parameters.getRawParameterValue (parameterId);
    return value != nullptr ? value->load() : 0.0f;
}

int MorvelPanel::playheadStep() const
{
    return displayValues.arpeggiatorStep();
}
} // namespace morvel
