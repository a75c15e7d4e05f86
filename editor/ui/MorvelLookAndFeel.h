#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace morvel
{
namespace ui
{
/** The hardware look of the panel's standard controls: image knobs over a printed scale with a
    glowing value arc, LED switch pads, and dark amber-on-black lists, menus and buttons. */
class MorvelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    MorvelLookAndFeel();

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    juce::Font getPopupMenuFont() override;

    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    /** The panel's two text faces: the default sans-serif and monospaced typefaces, bold. */
    static juce::Font boldSans (float height);
    static juce::Font boldMono (float height);

    /** Caption size of a switch: 11 when its pad (height - 1) is taller than 20 units, else 10. */
    static float switchCaptionHeight (int buttonHeight) noexcept;
    /** The value arc's fixed end: the middle of the sweep on a range that spans 0, else its start. */
    static float valueArcAnchor (const juce::Slider& slider, float rotaryStartAngle,
                                 float rotaryEndAngle) noexcept;
};
} // namespace ui
} // namespace morvel
