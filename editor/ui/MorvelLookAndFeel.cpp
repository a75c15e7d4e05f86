/*
 * Draws the panel's knobs and switch pads itself and gives the framework's own drawing of menus,
 * lists, buttons and tooltips its colours and fonts. The constructor fills the colour table that
 * the inherited drawing looks up, while the two draw methods take the palette directly, so
 * changing a colour id does not alter knobs or switches. The framework calls the overrides
 * whenever a control repaints; they keep nothing between calls and work out all geometry from the
 * size, value and mouse state passed in. Text sizes go through the two font helpers, and pictures
 * are fetched by asset name while drawing.
 */
#include "MorvelLookAndFeel.h"

#include "AssetImage.h"
#include "Colours.h"

namespace morvel
{
namespace ui
{
namespace
{
/** A point at clockwise angle a from 12 o'clock, distance d from the centre. */
juce::Point<float> polar (float cx, float cy, float distance, float angle) noexcept
{
    // Screen y grows downwards, hence the minus: angle 0 gives (cx, cy - distance), a quarter turn
    // gives (cx + distance, cy).
    return {cx + distance * std::sin (angle), cy - distance * std::cos (angle)};
}
} // namespace

juce::Font MorvelLookAndFeel::boldSans (float height)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, juce::Font::bold);
}

juce::Font MorvelLookAndFeel::boldMono (float height)
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::bold);
}

MorvelLookAndFeel::MorvelLookAndFeel()
{
    // These are defaults for components using this look: a colour set on a component itself takes
    // precedence.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff1a1c20));
    setColour (juce::PopupMenu::textColourId, colours::cream);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, colours::red);
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff230b06));
    setColour (juce::ComboBox::textColourId, colours::glow);
    setColour (juce::ComboBox::outlineColourId, colours::red);
    setColour (juce::ComboBox::arrowColourId, colours::glow);
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff23262b));
    setColour (juce::TextButton::textColourOffId, colours::cream);
    setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xff230b06));
    setColour (juce::BubbleComponent::outlineColourId, colours::glow);
    setColour (juce::TooltipWindow::textColourId, colours::glow);
}

juce::Font MorvelLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return boldSans (11.0f);
}

float MorvelLookAndFeel::switchCaptionHeight (int buttonHeight) noexcept
{
    // A height of 22 leaves a pad of 21 and gives 11; a height of 21 leaves 20 and gives 10.
    return std::max (buttonHeight - 1, 0) > 20 ? 11.0f : 10.0f;
}

void MorvelLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                                          bool)
{
    // One unit less than the button, with the pad starting at 0.5, keeps the outline's centre line
    // on pixel centres and inside the bounds.
    const float w = (float) std::max (button.getWidth() - 1, 0);
    const float h = (float) std::max (button.getHeight() - 1, 0);
    const bool on = button.getToggleState();
    const float cy = h / 2.0f + 0.5f;
    const juce::Rectangle<float> pad (0.5f, 0.5f, w, h);

    // The cast picks the 0..255 overload of withAlpha; the float overload takes 0..1.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (on ? 140 : 115)));
    g.fillRoundedRectangle (pad, 4.0f);

    // Being on outranks the hover colour, so hovering shows only on a switch that is off.
    g.setColour (on ? colours::amber : (highlighted ? colours::grey : juce::Colour (0xff3a3d44)));
    g.drawRoundedRectangle (pad, 4.0f, 1.1f);

    if (on)
    {
        // The glow is centred on the LED: the LED spans x 5 to 16, so its middle is 10.5, and the
        // fade ends at radius 12.8, exactly the edge of the ellipse filled below.
        g.setGradientFill (juce::ColourGradient (colours::red.withAlpha ((juce::uint8) 140), 10.5f, cy,
                                                 colours::red.withAlpha ((juce::uint8) 0), 10.5f + 12.8f, cy,
                                                 true));
        g.fillEllipse (-2.3f, cy - 12.8f, 25.6f, 25.6f);
    }

    // Images are drawn with the current fill's opacity, so it is set to full first.
    g.setOpacity (1.0f);
    drawStretched (g, assetImage (on ? "led_red_png" : "led_off_png"), {5.0f, cy - 5.5f, 11.0f, 11.0f});

    g.setColour (on ? colours::cream : colours::grey);
    g.setFont (boldSans (switchCaptionHeight (button.getHeight())));
    g.drawText (button.getButtonText(), juce::Rectangle<float> (16.5f, 0.5f, w - 18.0f, h),
                juce::Justification::centredLeft, false);
}

juce::Font MorvelLookAndFeel::getPopupMenuFont()
{
    return boldMono (12.0f);
}

juce::Font MorvelLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return boldMono (11.0f);
}

float MorvelLookAndFeel::valueArcAnchor (const juce::Slider& slider, float start, float end) noexcept
{
    // Both comparisons are strict: a range of 0..1 or -1..0 counts as one-sided and its arc grows
    // from the start.
    const bool bipolar = slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0;
    return bipolar ? (start + end) / 2.0f : start;
}

void MorvelLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float start, float end, juce::Slider& slider)
{
    const float rw = (float) std::max (width - 2, 0);
    const float rh = (float) std::max (height - 2, 0);
    const float radius = std::min (rw, rh) / 2.0f;
    const float cx = (float) x + 1.0f + rw / 2.0f;
    const float cy = (float) y + 1.0f + rh / 2.0f;
    // Angles run clockwise from 12 o'clock, as in polar() and addCentredArc: with a sweep of 1.25
    // pi to 2.75 pi, a position of 0.5 gives 2 pi, straight up.
    const float angle = start + sliderPos * (end - start);
    const bool hot = slider.isMouseOverOrDragging();

    // Printed scale: majors at both ends and the middle.
    for (int k = 0; k <= 10; ++k)
    {
        const bool major = k == 0 || k == 5 || k == 10;
        const float length = major ? 3.4f : 2.1f;
        const float tickAngle = start + (float) k * (end - start) / 10.0f;
        g.setColour ((major ? colours::amber : colours::red).withAlpha ((juce::uint8) 217));
        g.drawLine (juce::Line<float> (polar (cx, cy, radius - 0.6f - length, tickAngle),
                                       polar (cx, cy, radius - 0.6f, tickAngle)),
                    major ? 1.3f : 1.0f);
    }

    const float anchor = valueArcAnchor (slider, start, end);
    juce::Path arc;
    // Below the middle of a bipolar range the angle is smaller than the anchor, so the ends are
    // ordered to run the arc clockwise either way.
    arc.addCentredArc (cx, cy, radius - 5.2f, radius - 5.2f, 0.0f, std::min (angle, anchor),
                       std::max (angle, anchor), true);
    g.setColour (colours::red.withAlpha ((juce::uint8) 71));
    g.strokePath (arc, juce::PathStrokeType (4.2f));
    g.setColour (colours::glow.withAlpha ((juce::uint8) (hot ? 255 : 230)));
    g.strokePath (arc, juce::PathStrokeType (1.7f));

    // The knob is sized from what the scale leaves: a 62 by 62 area gives radius 30 and diameter
    // 26 * 2 * 0.92 = 47.84.
    const float diameter = (radius - 4.0f) * 2.0f * 0.92f;
    const float r = diameter / 2.0f;

    juce::ColourGradient shadow (juce::Colours::black.withAlpha ((juce::uint8) 191), cx + 0.6f, cy + 1.4f,
                                 juce::Colours::transparentBlack, cx + 0.6f + r + 3.5f, cy + 1.4f, true);
    shadow.addColour (0.8, juce::Colours::black.withAlpha ((juce::uint8) 153));
    g.setGradientFill (shadow);
    // This circle shares the gradient's centre, (cx + 0.6, cy + 1.4), and has radius r + 4. The
    // gradient is fully transparent at r + 3.5, so the shadow shows no hard edge.
    g.fillEllipse (cx - r - 3.4f, cy - r - 2.6f, std::max (diameter + 8.0f, 0.0f),
                   std::max (diameter + 8.0f, 0.0f));

    const auto knob = assetImage ("knob_png");
    // Without a picture, or with no room for one, only this step is skipped; the shading and
    // pointer are still drawn.
    if (knob.isValid() && diameter > 0.0f)
    {
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // The order matters: the picture's centre goes to the origin first, so that it turns and
        // scales about its own middle before moving into place. One factor for both axes keeps its
        // proportions.
        g.drawImageTransformed (knob, juce::AffineTransform::translation (-(float) knob.getWidth() / 2.0f,
                                                                          -(float) knob.getHeight() / 2.0f)
                                          .rotated (angle)
                                          .scaled (diameter / (float) knob.getWidth())
                                          .translated (cx, cy));
    }

    {
        // The saved state ends with this block, which lifts the circular clip before the pointer
        // is drawn.
        juce::Graphics::ScopedSaveState clip (g);
        juce::Path face;
        face.addEllipse (cx - r, cy - r, diameter, diameter);
        g.reduceClipRegion (face);

        // Highlight and shading are not rotated, so the light stays at the upper left while the
        // knob turns.
        g.setGradientFill (juce::ColourGradient (
            juce::Colours::white.withAlpha ((juce::uint8) (hot ? 76 : 56)), cx - 0.22f * diameter,
            cy - 0.26f * diameter, juce::Colours::white.withAlpha ((juce::uint8) 0),
            cx - 0.22f * diameter + r, cy - 0.26f * diameter, true));
        g.fillEllipse (cx - r, cy - r, diameter, diameter);

        // The centre sits above the middle, so the lower rim is darker: the gradient's radius is
        // about 0.82 of the diameter, the bottom edge lies 0.6 away and the top only 0.4.
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, cx, cy - 0.1f * diameter,
                                                 juce::Colours::black.withAlpha ((juce::uint8) 71), cx + r,
                                                 cy + 0.55f * diameter, true));
        g.fillEllipse (cx - r, cy - r, diameter, diameter);
    }

    juce::Path pointer;
    // The pointer is built upright around the origin, from 0.36 to 0.16 of the diameter above it,
    // so the rotation below swings it about the knob's centre.
    pointer.addRoundedRectangle (-0.034f * diameter, -0.36f * diameter, 0.068f * diameter, 0.2f * diameter,
                                 0.03f * diameter);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (cx, cy));
    g.setColour (juce::Colour (0xff0d0d0f));
    g.fillPath (pointer);
    g.setColour (juce::Colour (0xfff0dba6).withAlpha ((juce::uint8) 89));
    g.strokePath (pointer, juce::PathStrokeType (0.5f));
}
} // namespace ui
} // namespace morvel
