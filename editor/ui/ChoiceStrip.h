#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace morvel
{
namespace ui
{
/** A row or column of segments selecting one choice of a choice parameter, captioned with text or
    with little waveform icons. */
class ChoiceStrip : public juce::Component
{
public:
    enum IconStyle
    {
        textCaptions = 0,
        oscillatorWaves = 1,
        lfoShapes = 2
    };

    /** Shows the parameter's value at once; labels are the captions of style 0. */
    ChoiceStrip (juce::RangedAudioParameter& parameter, int iconStyle, bool vertical,
                 juce::StringArray labels);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    /** Arrows step through the choices (the way they point), Page Up/Down by a quarter of them, Home and
        End go to the ends, Delete and Backspace to the default, Enter and Space open the choices. */
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Chooses segment i (limited to the choices) as the mouse does: one gesture, the host told. */
    void select (int index);
    /** The choices as a menu, the selected one ticked; item IDs are index + 1. */
    juce::PopupMenu choicesMenu() const;
    /** Opens choicesMenu under the strip; a choice is selected as a click selects it. */
    void showChoices();

    int getSelectedIndex() const noexcept { return selectedIndex; }
    int getNumChoices() const noexcept { return numChoices; }
    /** The hit area of segment i. */
    juce::Rectangle<float> cellBounds (int index) const;
    /** The drawn box of segment i: its cell inset by 1. */
    juce::Rectangle<float> boxBounds (int index) const;
    /** Caption of segment i in style 0: its label, or its index when there are fewer labels. */
    juce::String caption (int index) const;
    /** Caption size for a box: 9.5 when it is lower than 16 units, else 10.5. */
    static float captionFontHeight (juce::Rectangle<float> box) noexcept;

private:
    juce::Path iconPath (int index, juce::Rectangle<float> box) const;

    juce::RangedAudioParameter& choiceParameter;
    int iconStyle;
    bool vertical;
    juce::StringArray labels;
    int numChoices = 1;
    int selectedIndex = 0;
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceStrip)
};
} // namespace ui
} // namespace morvel
