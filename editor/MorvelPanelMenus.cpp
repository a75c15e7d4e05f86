// The right-click menus, tooltips and the program browser's callbacks.
#include "MorvelPanel.h"

#include "../presets/Favourites.h"
#include "../processor/MorvelOneAudioProcessor.h"
#include "play/ControlMenus.h"

namespace morvel
{
// Connects the panel's controls to their menus, tooltips, value bubble and program browser by
// storing callbacks that run later. A control's parameter id is read from its component ID here
// and copied, so the IDs must be set before this runs. The knobs share turningKnob: a drag's start
// sets it, value changes read it, its end clears it. The browser's callbacks select programs
// through the processor and then refresh the preset row, while the menus hand the keyboard focus
// back through refocusAfterMenu.
void MorvelPanel::installPlayMenus()
{
    auto learnable = [this] (auto& control, const juce::String& parameterId)
    {
        control.onContextMenu = [this, &control, parameterId]
        {
            control_menus::showLearnMenu (
                processor, parameterId, control,
                [this] (const juce::String& text) { oled.showMessage (text); }, refocusAfterMenu(),
                [this, &control, parameterId] { valueEntry.open (control, parameterId); });
        };
        control.tooltipText = [this, parameterId]
        { return control_menus::controlTooltip (processor, parameterId); };
    };
    addChildComponent (valueBubble);
    addChildComponent (valueEntry);
    for (auto& knob : knobs)
    {
        auto& slider = knob->slider;
        learnable (slider, slider.getComponentID());
        // The framework's bubble keeps a fixed distance that lands on a neighbour: ours sits against
        // the knob on a side that is free.
        slider.setPopupDisplayEnabled (false, false, nullptr);
        slider.onValueChange = [this, &slider]
        {
            // Values set by code can also arrive here, so the bubble appears only for the knob
            // being dragged, hovered or encircled by the focus ring.
            if (turningKnob == &slider || slider.isMouseOver (true) || focusRing.encircled() == &slider)
                valueBubble.showFor (slider, slider.getTextFromValue (slider.getValue()));
        };
        slider.onDragStart = [this, &slider]
        {
            turningKnob = &slider;
            // Called by hand so the bubble shows on the press, before the value moves; turningKnob
            // must be set first for the test to pass.
            slider.onValueChange();
        };
        slider.onDragEnd = [this] { turningKnob = nullptr; };
    }
    for (auto& panelSwitch : switches)
        learnable (panelSwitch->button, panelSwitch->button.getComponentID());
    // Strips of another type fail the cast and get no learn menu.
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
        // A program that is already current, as after an audition, is not selected a second time.
        if (processor.presetManager.getCurrentIndex() != program)
        {
            processor.programChanger.select (program);
            refreshPresetControls();
        }
    };
    browser.onFavouritesChanged = [this] (const std::set<int>& marks)
    {
        // Without a user folder nothing is written and the change still counts as accepted; false
        // is returned only after a failed write.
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

std::function<void()> MorvelPanel::refocusAfterMenu()
{
    // The menu may close after the panel is gone: the SafePointer is then null and the call does
    // nothing.
    return [safePanel = juce::Component::SafePointer<MorvelPanel> (this)]
    {
        if (safePanel != nullptr && safePanel->isShowing())
            safePanel->grabKeyboardFocus();
    };
}
} // namespace morvel
