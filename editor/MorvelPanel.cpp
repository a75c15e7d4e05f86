// The panel's construction and its parameter controls, laid out from the control table.
#include "MorvelPanel.h"

#include "../params/ParamSpecs.h"
#include "../processor/MorvelOneAudioProcessor.h"
#include "PanelControlTable.h"
#include "ui/Colours.h"
#include "ui/RefreshTimer.h"

namespace morvel
{
namespace
{
// Builds the front panel on its fixed design grid and ties its controls to the processor's
// parameters. The constructor places the display, program and pattern widgets by hand, while
// addControlRows walks the control table and passes each row to the add method for its kind, which
// creates the control, attaches it and keeps it in a vector of the panel. A control's component ID
// is its parameter ID, and the focus code finds it by that. The frame clock and the focus order
// come after the controls, and the destructor unhooks the panel from the processor, which outlives
// it.
constexpr float pi = juce::MathConstants<float>::pi;
} // namespace

// The callback given to patternMenu uses oled, which is declared later and so does not exist yet
// at that point: it may be stored during construction, but not called.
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
    // Siblings added later are drawn on top. The name field (x 580 to 894, y 24 to 50) lies inside
    // the display (x 572 to 902, y 20 to 132), so it has to be added after it.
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
    // A combo box selects by item ID, so the names are filled in first. The selection is silent,
    // so opening the panel does not count as the user choosing a slot.
    userSlotBox.setSelectedId (1, juce::dontSendNotification);
    addAndMakeVisible (userSlotBox);
    // These lie over the display's lower edge, which the scope's trace redraws many times a second:
    // copied from a picture of their own there, not drawn again each time.
    for (auto* overScope :
         std::initializer_list<juce::Component*>{&prevButton, &nextButton, &userSlotBox, &saveButton})
        overScope->setBufferedToImage (true);

    installPresetCallbacks();

    // The two calls split the table at panelRowsBeforeStepGrid, the first stopping before that row
    // and the second starting on it, so each row is built exactly once.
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
    // The baseline for the status box: later ticks redraw its text only when the inputs differ
    // from these.
    shownStatus = statusInputs();
    // The four widgets have different types, so each is cast to the shared base to fit in one
    // list.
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
    // Comes last because focusOrder looks controls up among the panel's children and skips an ID
    // it does not find: a control added after this gets no place in the Tab walk unless the order
    // is numbered again, as addOutputControl does.
    setUpKeyboardFocus();
}

MorvelPanel::~MorvelPanel()
{
    // The window's grid edits through this panel's history.
    if (patternMemoryWindow != nullptr)
        delete patternMemoryWindow.getComponent();
    // The parameters belong to the processor and may report changes from any thread, so
    // parameterEdits must be off their lists before it is destroyed with the panel.
    for (const auto& stored : storedValues)
        stored.parameter->removeListener (&parameterEdits);
    processor.editorFramesStopped();
    processor.keyboardState.removeListener (this);
    // lookAndFeel is a member and is destroyed before the Component base, which must not still
    // refer to it.
    setLookAndFeel (nullptr);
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
            // A strip takes its captions from the parameter's own labels; the row's caption is not
            // used.
            addChoiceStrip (spec.id, row.iconStyle, row.vertical, {row.x, row.y, row.width, row.height},
                            spec.labels.toStringArray());
            break;
        }
    }
}

void MorvelPanel::addKnob (const char* parameterId, const char* caption, int x, int y, int size)
{
    // Held on the heap so that the slider keeps its address when the vector grows, since the
    // attachment and the child list both refer to it.
    auto knob = std::make_unique<PanelKnob>();
    auto& slider = knob->slider;
    slider.setComponentID (parameterId);
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // Angles run clockwise from the top: 1.2 pi is 216 degrees, at the lower left, and 2.8 pi is
    // 504, or 144 past a full turn, at the lower right. The sweep is 288 degrees and its middle, 2
    // pi, points straight up.
    slider.setRotaryParameters (1.2f * pi, 2.8f * pi, true);
    slider.setMouseDragSensitivity (160);
    // With the panel as its parent, the value popup is a child component and scales with the
    // panel.
    slider.setPopupDisplayEnabled (true, true, this, 2000);
    slider.setBounds (x, y, size, size);
    addAndMakeVisible (slider);

    auto& label = knob->caption;
    label.setText (caption, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (ui::MorvelLookAndFeel::boldSans (9.5f));
    label.setColour (juce::Label::textColourId, ui::colours::cream.withAlpha ((juce::uint8) 230));
    label.setInterceptsMouseClicks (false, false);
    // The caption reaches 8 units past the knob on both sides: a knob of size 40 at (100, 200)
    // gets a caption 56 wide at (92, 240).
    label.setBounds (x - 8, y + size, size + 16, 13);
    addAndMakeVisible (label);

    if (auto* parameter = processor.parameters.getParameter (parameterId))
    {
        knob->attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            processor.parameters, parameterId, slider);
        const float defaultValue =
            parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue()));
        // The default is stored as 0 to 1 but the slider works in the parameter's units: 0.5 on a
        // linear range of 20 to 220 becomes 120. It is set after the attachment, which sets a
        // reset value of its own. Ctrl+click resets as well as a double click.
        slider.setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::ctrlModifier);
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
    // Unlike a knob or switch, which stays on the panel unattached, a strip needs the parameter by
    // reference, so without one it is left out.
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
} // namespace morvel
