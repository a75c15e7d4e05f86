/*
 * Lets the user type a parameter's value into a text field laid over its control. open remembers
 * the parameter and the focused component, then shows the field; Return closes it and applies the
 * text through applyTypedValue, while Escape or a lost focus closes it without applying. close
 * then reports text that was refused and hands the focus on.
 */
#include "ValueEntry.h"

#include "../../params/ParamSpecs.h"
#include "../../params/ValueParse.h"
#include "../../processor/MorvelOneAudioProcessor.h"
#include "../ui/Colours.h"
#include "../ui/MorvelLookAndFeel.h"

namespace morvel
{
bool applyTypedValue (MorvelOneAudioProcessor& processor, const juce::String& parameterId,
                      const juce::String& text)
{
    const auto* spec = findParamSpec (parameterId.toRawUTF8());
    auto* parameter = processor.parameters.getParameter (parameterId);
    if (spec == nullptr || parameter == nullptr)
        return false;
    const auto value = parseParamValue (*spec, text);
    if (!value)
        return false;
    parameter->beginChangeGesture();
    // The limit is applied in the parameter's own units before the conversion to the host's 0..1
    // range, so a number beyond the end lands on the end: 30 with a maximum of 24 sets 24.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (juce::jlimit (spec->min, spec->max, *value)));
    parameter->endChangeGesture();
    return true;
}

ValueEntry::ValueEntry (MorvelOneAudioProcessor& p, ShowMessage show)
    : processor (p), showMessage (std::move (show))
{
    setFont (ui::MorvelLookAndFeel::boldMono (12.0f));
    setJustification (juce::Justification::centred);
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff101012));
    setColour (juce::TextEditor::textColourId, ui::colours::glow);
    setColour (juce::TextEditor::outlineColourId, ui::colours::amber);
    setColour (juce::TextEditor::focusedOutlineColourId, ui::colours::amber);
    setTitle ("Type a value");
    setVisible (false);
    onReturnKey = [this] { close (true); };
    onEscapeKey = [this] { close (false); };
    onFocusLost = [this] { close (false); };
}

void ValueEntry::open (juce::Component& control, const juce::String& id)
{
    auto* parameter = processor.parameters.getParameter (id);
    if (parameter == nullptr || getParentComponent() == nullptr)
        return;
    parameterId = id;
    focusBefore = getCurrentlyFocusedComponent();
    const auto area = getParentComponent()->getLocalArea (control.getParentComponent(), control.getBounds());
    // At least 84 px wide, so that a 40 px knob still gets room for its value, with the field
    // centred on the control.
    setBounds (juce::Rectangle<int> (juce::jmax (area.getWidth(), 84), 22).withCentre (area.getCentre()));
    setText (parameter->getCurrentValueAsText(), juce::dontSendNotification);
    setVisible (true);
    toFront (true);
    grabKeyboardFocus();
    selectAll();
}

void ValueEntry::close (bool apply)
{
    // The focus can be lost after Return or Escape has closed the field; the later call stops
    // here, so the focus is not moved again.
    if (!isVisible())
        return;
    const auto typed = getText();
    // Hidden first: the focus leaving on the way out must not close it a second time.
    setVisible (false);
    if (apply && !applyTypedValue (processor, parameterId, typed) && showMessage)
    {
        const auto* parameter = processor.parameters.getParameter (parameterId);
        showMessage ("NOT A VALUE FOR " +
                     (parameter != nullptr ? parameter->getName (64).toUpperCase() : parameterId) + ": " +
                     typed.trim());
    }
    // The earlier component may be hidden by now, or be this field itself if it was opened again
    // while in use; the parent then takes the focus.
    if (focusBefore != nullptr && focusBefore != this && focusBefore->isShowing())
        focusBefore->grabKeyboardFocus();
    else if (auto* parent = getParentComponent(); parent != nullptr && parent->isShowing())
        parent->grabKeyboardFocus();
}
} // namespace morvel
