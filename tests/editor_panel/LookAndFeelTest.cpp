// The look-and-feel: knob value arcs, switch pads and fonts.
#include "PanelTestSupport.h"

#include "../../editor/ui/Colours.h"

using namespace morvel;

namespace panel_tests
{
namespace
{
// Radians clockwise from the top, as JUCE's rotary sliders use: 216 to 504 degrees, a sweep of 288
// whose middle, 2 pi, points straight up.
constexpr float start = 1.2f * juce::MathConstants<float>::pi;
constexpr float end = 2.8f * juce::MathConstants<float>::pi;

/** The switch pad drawn alone into a transparent image. */
juce::Image drawSwitch (ui::MorvelLookAndFeel& lf, juce::ToggleButton& button, bool highlighted)
{
    // Cleared to transparent, so a pixel the pad does not paint keeps alpha 0.
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    lf.drawToggleButton (g, button, highlighted, false);
    return image;
}

/** Distance between two colours, channel by channel. */
int colourDistance (juce::Colour a, juce::Colour b)
{
    // The channels are promoted to int before subtracting, so a negative difference does not wrap.
    // Alpha is ignored; the result runs from 0 to 765.
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
           std::abs (a.getBlue() - b.getBlue());
}
} // namespace

// The anchor is the angle the arc is drawn from. It is the middle only when the minimum is below
// zero and the maximum above it; a range that merely touches zero keeps the start.
TEST (MorvelLookAndFeel, ValueArcGrowsFromTheMiddleOnlyForRangesAcrossZero)
{
    struct Case
    {
        double min, max;
        float anchor;
    };
    const Case cases[] = {
        {-24.0, 24.0, (start + end) / 2.0f}, // osc2_semi
        {-1.0, 1.0, (start + end) / 2.0f},   // env_amt
        {25.0, 18000.0, start},              // cutoff
        {0.0, 1.0, start},                   // a range starting at 0 is unipolar
        {-1.0, 0.0, start},                  // and so is one ending at 0
    };
    for (const auto& c : cases)
    {
        juce::Slider slider;
        slider.setRange (c.min, c.max);
        EXPECT_FLOAT_EQ (ui::MorvelLookAndFeel::valueArcAnchor (slider, start, end), c.anchor)
            << c.min << ".." << c.max;
    }
}

// The step lies between 21 and 22 pixels; the height does not grow in proportion.
TEST (MorvelLookAndFeel, SwitchCaptionIsLargerOnlyOnTallPads)
{
    EXPECT_FLOAT_EQ (ui::MorvelLookAndFeel::switchCaptionHeight (22), 11.0f);
    EXPECT_FLOAT_EQ (ui::MorvelLookAndFeel::switchCaptionHeight (21), 10.0f);
    EXPECT_FLOAT_EQ (ui::MorvelLookAndFeel::switchCaptionHeight (20), 10.0f);
}

TEST (MorvelLookAndFeel, SwitchRimShowsStateAndHover)
{
    ui::MorvelLookAndFeel lf;
    juce::ToggleButton button ("FUZZ");
    button.setSize (82, 20);

    struct Case
    {
        bool on, highlighted;
        juce::Colour rim;
    };
    // Hover changes the rim only while the switch is off: an amber rim stays amber under the
    // mouse.
    const Case cases[] = {
        {false, false, juce::Colour (0xff3a3d44)},
        {false, true, ui::colours::grey},
        {true, false, ui::colours::amber},
        {true, true, ui::colours::amber},
    };
    for (const auto& c : cases)
    {
        button.setToggleState (c.on, juce::dontSendNotification);
        const auto image = drawSwitch (lf, button, c.highlighted);
        // The middle of the top edge lies on the rim line only.
        const auto rim = image.getPixelAt (60, 0);
        // The limit is on the sum of the three channels: 13 off in each gives 39 and passes, 40
        // off in one fails.
        EXPECT_LT (colourDistance (rim, c.rim), 40)
            << "on " << c.on << " highlighted " << c.highlighted << " got " << rim.toDisplayString (true);
    }
}

TEST (MorvelLookAndFeel, LitSwitchShowsTheRedLed)
{
    ui::MorvelLookAndFeel lf;
    juce::ToggleButton button ("ARP ON");
    button.setSize (66, 22);

    button.setToggleState (true, juce::dontSendNotification);
    // Both states are sampled at the same point, near the left edge and halfway down the 22 pixel
    // pad, so only the toggle state can make them differ.
    const auto lit = drawSwitch (lf, button, false).getPixelAt (10, 11);
    button.setToggleState (false, juce::dontSendNotification);
    const auto unlit = drawSwitch (lf, button, false).getPixelAt (10, 11);

    EXPECT_GT (lit.getRed(), 150) << lit.toDisplayString (true);
    // Rules out a light that is merely bright: white has red 255 and passes the check above, but
    // fails here since 255 is not above 255 + 80.
    EXPECT_GT (lit.getRed(), lit.getBlue() + 80);
    EXPECT_LT (unlit.getPerceivedBrightness(), lit.getPerceivedBrightness());
}

TEST (MorvelLookAndFeel, FontsOfButtonsListsAndMenus)
{
    ui::MorvelLookAndFeel lf;
    juce::TextButton button ("SAVE");
    juce::ComboBox box;
    // The second argument is the button's height: 22 is used to check the font size, 40 to check
    // that a taller button is bold too.
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 22).getHeight(), 11.0f);
    EXPECT_TRUE (lf.getTextButtonFont (button, 40).isBold());
    EXPECT_FLOAT_EQ (lf.getComboBoxFont (box).getHeight(), 11.0f);
    EXPECT_EQ (lf.getComboBoxFont (box).getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getHeight(), 12.0f);
    EXPECT_TRUE (lf.getPopupMenuFont().isBold());
}
} // namespace panel_tests
