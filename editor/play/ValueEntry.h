#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace morvel
{
class MorvelOneAudioProcessor;

/** Sets the parameter from typed text in the units its display shows ("350 Hz", "2.2k", "-12 st",
    "SQR", "On"), limited to its range, as the panel's controls set it: one gesture, so the host is told
    and the edit can be undone. False, and nothing changes, for text that is no value of it. */
bool applyTypedValue (MorvelOneAudioProcessor& processor, const juce::String& parameterId,
                      const juce::String& text);

/** "Type a value": a text field over a control, opened with the value's text selected. Enter applies
    what was typed; Escape or the focus going elsewhere leaves the value as it was. The focus goes back
    to where it was before. */
class ValueEntry : public juce::TextEditor
{
public:
    /** Told when typed text is no value ("NOT A VALUE FOR CUTOFF: ..."). */
    using ShowMessage = std::function<void (const juce::String&)>;

    ValueEntry (MorvelOneAudioProcessor& processor, ShowMessage showMessage);

    /** Shows the field over the control (a child of this field's parent) for its parameter. */
    void open (juce::Component& control, const juce::String& parameterId);
    const juce::String& editedParameter() const noexcept { return parameterId; }

private:
    void close (bool apply);

    MorvelOneAudioProcessor& processor;
    ShowMessage showMessage;
    juce::String parameterId;
    juce::Component::SafePointer<juce::Component> focusBefore;
};
} // namespace morvel
