/*
 * Draws a choice parameter as equal segments and sets it from clicks. A click goes to the
 * parameter through the attachment, whose callback then stores the selected index and repaints, so
 * host automation and clicks take the same path. Painting and hit testing share cellBounds, which
 * keeps the drawn boxes and the clickable areas aligned.
 */
#include "ChoiceStrip.h"

#include "Colours.h"

#include <array>
#include <cmath>

namespace morvel
{
namespace ui
{
namespace
{
enum class Icon
{
    saw,
    square,
    triangle,
    sine,
    sampleAndHold
};

// The two icon styles order their waves differently: index 0 is a saw for oscillatorWaves but a
// sine for the other style. These orders must match the parameter's choices. An index out of range
// is clamped to the nearest end.
Icon iconFor (int style, int index)
{
    if (style == ChoiceStrip::oscillatorWaves)
    {
        constexpr std::array<Icon, 4> waves{Icon::saw, Icon::square, Icon::triangle, Icon::sine};
        return waves[(size_t) juce::jlimit (0, 3, index)];
    }
    constexpr std::array<Icon, 5> shapes{Icon::sine, Icon::triangle, Icon::saw, Icon::square,
                                         Icon::sampleAndHold};
    return shapes[(size_t) juce::jlimit (0, 4, index)];
}
} // namespace

// At least one segment is kept, since cellBounds divides by the count. The attachment is the last
// member, so it is destroyed first and its callback cannot reach members that are already gone.
ChoiceStrip::ChoiceStrip (juce::RangedAudioParameter& parameter, int style, bool isVertical,
                          juce::StringArray captions)
    : iconStyle (style), vertical (isVertical), labels (std::move (captions)),
      numChoices (juce::jmax (1, parameter.getNumSteps())),
      attachment (
          parameter,
          [this] (float value)
          {
              // The value arrives as an unnormalised index in floating point. Adding 0.5 before
              // truncating rounds it, so 1.9999 selects 2 rather than 1.
              selectedIndex = static_cast<int> (value + 0.5f);
              repaint();
          },
          nullptr)
{
    // The attachment otherwise calls back only on changes, which would leave index 0 shown until
    // the first one.
    attachment.sendInitialUpdate();
}

// The cells cover the whole component without gaps. A horizontal strip 120 wide with 4 choices has
// cells 30 wide, and index 2 starts at x = 60.
juce::Rectangle<float> ChoiceStrip::cellBounds (int index) const
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto n = static_cast<float> (numChoices);
    const auto i = static_cast<float> (index);
    return vertical ? juce::Rectangle<float> (0.0f, i * h / n, w, h / n)
                    : juce::Rectangle<float> (i * w / n, 0.0f, w / n, h);
}

juce::Rectangle<float> ChoiceStrip::boxBounds (int index) const
{
    // The inset leaves a gap of 2 between neighbouring boxes. Sizes stop at 0, so a tiny strip
    // never yields negative ones.
    const auto cell = cellBounds (index);
    return {cell.getX() + 1.0f, cell.getY() + 1.0f, juce::jmax (cell.getWidth() - 2.0f, 0.0f),
            juce::jmax (cell.getHeight() - 2.0f, 0.0f)};
}

juce::String ChoiceStrip::caption (int index) const
{
    return index >= 0 && index < labels.size() ? labels[index] : juce::String (index);
}

float ChoiceStrip::captionFontHeight (juce::Rectangle<float> box) noexcept
{
    return box.getHeight() < 16.0f ? 9.5f : 10.5f;
}

// Builds an open line for stroking, inset by 4 at the sides and 3 at top and bottom: a 28 x 18 box
// leaves 20 x 12 for the icon. Since y grows downwards, high levels lie near iy.
juce::Path ChoiceStrip::iconPath (int index, juce::Rectangle<float> box) const
{
    const auto ix = box.getX() + 4.0f;
    const auto iy = box.getY() + 3.0f;
    const auto iw = juce::jmax (box.getWidth() - 8.0f, 0.0f);
    const auto ih = juce::jmax (box.getHeight() - 6.0f, 0.0f);
    const auto bottom = iy + ih;
    const auto right = ix + iw;
    const auto middle = iy + ih / 2.0f;

    juce::Path path;
    switch (iconFor (iconStyle, index))
    {
    case Icon::saw:
        path.startNewSubPath (ix, bottom);
        path.lineTo (ix + iw / 2.0f, iy);
        path.lineTo (ix + iw / 2.0f, bottom);
        path.lineTo (right, iy);
        break;
    case Icon::square:
        path.startNewSubPath (ix, bottom);
        path.lineTo (ix, iy);
        path.lineTo (ix + iw / 2.0f, iy);
        path.lineTo (ix + iw / 2.0f, bottom);
        path.lineTo (right, bottom);
        path.lineTo (right, iy);
        break;
    case Icon::triangle:
        path.startNewSubPath (ix, bottom);
        path.lineTo (ix + iw / 4.0f, iy);
        path.lineTo (ix + 3.0f * iw / 4.0f, bottom);
        path.lineTo (right, iy);
        break;
    case Icon::sine:
        path.startNewSubPath (ix, middle);
        // One full cycle in 16 straight pieces. At j = 4 the phase is a quarter turn, so the point
        // lies a quarter of the way across at the very top.
        for (int j = 1; j <= 16; ++j)
        {
            const auto phase = juce::MathConstants<float>::twoPi * static_cast<float> (j) / 16.0f;
            path.lineTo (ix + iw * static_cast<float> (j) / 16.0f, middle - std::sin (phase) * ih / 2.0f);
        }
        break;
    case Icon::sampleAndHold:
    {
        // Levels are fractions of the height measured from the bottom. Each is held for a fifth of
        // the width, and the line to the next level's start draws the vertical jump. The path
        // starts at 0.2 to match the first level.
        constexpr std::array<float, 5> levels{0.2f, 0.8f, 0.45f, 0.95f, 0.3f};
        path.startNewSubPath (ix, bottom - 0.2f * ih);
        for (size_t j = 0; j < levels.size(); ++j)
        {
            const auto y = bottom - levels[j] * ih;
            path.lineTo (ix + static_cast<float> (j) * iw / 5.0f, y);
            path.lineTo (ix + static_cast<float> (j + 1) * iw / 5.0f, y);
        }
        break;
    }
    }
    return path;
}

void ChoiceStrip::paint (juce::Graphics& g)
{
    for (int i = 0; i < numChoices; ++i)
    {
        const auto box = boxBounds (i);
        const auto selected = i == selectedIndex;

        g.setColour (selected ? juce::Colour (0xff3a1a12u) : juce::Colour (0xff1a1c20u));
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (selected ? colours::amber : juce::Colour (0xff34373du));
        g.drawRoundedRectangle (box, 3.0f, 1.0f);

        const auto content = selected ? colours::glow : colours::grey;
        // This colour serves both the caption and the icon stroke, so it must be set after the
        // outline is drawn.
        g.setColour (content);
        if (iconStyle == textCaptions)
        {
            g.setFont (juce::Font (captionFontHeight (box), juce::Font::bold));
            g.drawText (caption (i), box, juce::Justification::centred, false);
        }
        else
        {
            g.strokePath (iconPath (i, box), juce::PathStrokeType (1.5f));
        }
    }
}

// Tests whole cells rather than the drawn boxes, so the gaps between boxes respond too. A cell
// excludes its far edge, so a click exactly on a boundary belongs to the next segment.
void ChoiceStrip::mouseDown (const juce::MouseEvent& e)
{
    for (int i = 0; i < numChoices; ++i)
    {
        if (cellBounds (i).contains (e.position))
        {
            // The complete gesture tells the host where the edit begins and ends. selectedIndex is
            // not set here, as the attachment's callback does that.
            attachment.setValueAsCompleteGesture (static_cast<float> (i));
            return;
        }
    }
}
} // namespace ui
} // namespace morvel
