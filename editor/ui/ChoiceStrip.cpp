/*
 * Shows a parameter's choices as a strip of boxes and turns clicks, keys, menu picks and
 * accessibility edits into parameter changes. Each of these inputs ends in select(), which writes
 * to the parameter and leaves selectedIndex alone. The attachment's callback is the one place that
 * sets selectedIndex, so edits made here and changes from the host reach the screen by the same
 * path. Drawing, menu ticks, key steps and the accessible text then read that index.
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
// One set of shapes serves both icon styles, which list them in different orders: index 0 is a saw
// for oscillatorWaves but a sine for lfoShapes.
enum class Icon
{
    saw,
    square,
    triangle,
    sine,
    sampleAndHold
};

// An index outside the table takes its nearest end, so index 6 of the LFO shapes gives
// sampleAndHold rather than reading past the array.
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

// At least one choice is assumed, because cellBounds divides by numChoices. The attachment is the
// last member declared, so it is built after the members its callback uses and destroyed before
// them.
ChoiceStrip::ChoiceStrip (juce::RangedAudioParameter& parameter, int style, bool isVertical,
                          juce::StringArray captions)
    : choiceParameter (parameter), iconStyle (style), vertical (isVertical), labels (std::move (captions)),
      numChoices (juce::jmax (1, parameter.getNumSteps())),
      attachment (
          parameter,
          [this] (float value)
          {
              // The value arrives as a float index, and the cast cuts off the fraction. Adding 0.5
              // first rounds to the nearest choice: 1.9999 becomes 2.4999 and then 2, where a bare
              // cast would give 1.
              selectedIndex = static_cast<int> (value + 0.5f);
              repaint();
          },
          nullptr)
{
    // Runs the callback once with the parameter's present value; without it the strip would show
    // choice 0 until the next change.
    attachment.sendInitialUpdate();
    setWantsKeyboardFocus (true);
    // A click chooses and leaves the focus where it was, so the computer keys go on playing notes.
    setMouseClickGrabsKeyboardFocus (false);
}

juce::Rectangle<float> ChoiceStrip::cellBounds (int index) const
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto n = static_cast<float> (numChoices);
    const auto i = static_cast<float> (index);
    // The cells share the strip equally and leave no gaps: in a row 200 wide with 5 choices, cell
    // 2 covers x from 80 to 120.
    return vertical ? juce::Rectangle<float> (0.0f, i * h / n, w, h / n)
                    : juce::Rectangle<float> (i * w / n, 0.0f, w / n, h);
}

juce::Rectangle<float> ChoiceStrip::boxBounds (int index) const
{
    const auto cell = cellBounds (index);
    // The size stops at zero, so a cell narrower than the two insets gives an empty box and not a
    // negative one.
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

juce::Path ChoiceStrip::iconPath (int index, juce::Rectangle<float> box) const
{
    // The margins are 4 at the sides and 3 above and below, so a 38 by 18 box leaves 30 by 12 for
    // the icon.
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
        for (int j = 1; j <= 16; ++j)
        {
            // Sixteen straight pieces make one full cycle. As y grows downwards, the sine is
            // subtracted to make the wave rise first: at j = 4 it touches the top edge.
            const auto phase = juce::MathConstants<float>::twoPi * static_cast<float> (j) / 16.0f;
            path.lineTo (ix + iw * static_cast<float> (j) / 16.0f, middle - std::sin (phase) * ih / 2.0f);
        }
        break;
    case Icon::sampleAndHold:
    {
        // Fixed heights, as fractions measured up from the bottom, keep the icon the same at every
        // paint. Each level holds for a fifth of the width, and the line to the next level's start
        // draws the vertical jump.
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

void ChoiceStrip::mouseDown (const juce::MouseEvent& e)
{
    for (int i = 0; i < numChoices; ++i)
    {
        // Testing cells rather than the drawn boxes means a click in the gap between two boxes
        // still chooses one.
        if (cellBounds (i).contains (e.position))
        {
            select (i);
            return;
        }
    }
}

void ChoiceStrip::select (int index)
{
    // The attachment takes the plain index, not a 0..1 value. The limit lets callers step past an
    // end: with 4 choices, asking for 4 selects 3.
    attachment.setValueAsCompleteGesture (static_cast<float> (juce::jlimit (0, numChoices - 1, index)));
}

juce::PopupMenu ChoiceStrip::choicesMenu() const
{
    juce::PopupMenu menu;
    for (int i = 0; i < numChoices; ++i)
        menu.addItem (i + 1, caption (i), true, i == selectedIndex);
    return menu;
}

void ChoiceStrip::showChoices()
{
    choicesMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                 [safeStrip = juce::Component::SafePointer<ChoiceStrip> (this)] (int chosen)
                                 {
                                     // The menu is asynchronous, so the strip may be deleted while
                                     // it is open; the safe pointer is then null. A dismissed menu
                                     // reports 0, which is why item IDs start at 1.
                                     if (safeStrip != nullptr && chosen > 0)
                                         safeStrip->select (chosen - 1);
                                 });
}

// Steps are counted from selectedIndex and limited by select(). The default is stored as 0..1, so
// it is converted back to an index before it is selected.
bool ChoiceStrip::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Command and Alt combinations are left unhandled, so that shortcuts can reach other
    // components.
    if (mods.isCommandDown() || mods.isAltDown())
        return false;
    // The arrows move the selection the way they point along the strip; across it they step too.
    const int forward = vertical ? juce::KeyPress::downKey : juce::KeyPress::rightKey;
    const int backward = vertical ? juce::KeyPress::upKey : juce::KeyPress::leftKey;
    // Down therefore raises the index in a column but lowers it in a row.
    const int alsoForward = vertical ? juce::KeyPress::rightKey : juce::KeyPress::upKey;
    const int alsoBackward = vertical ? juce::KeyPress::leftKey : juce::KeyPress::downKey;
    const int code = key.getKeyCode();
    // With 10 choices a page step is 2; with 3 the division gives 0, and the minimum of 1 keeps
    // the keys working.
    const int coarse = juce::jmax (1, numChoices / 4);
    if (code == forward || code == alsoForward)
        select (selectedIndex + 1);
    else if (code == backward || code == alsoBackward)
        select (selectedIndex - 1);
    else if (code == juce::KeyPress::pageUpKey)
        select (selectedIndex + coarse);
    else if (code == juce::KeyPress::pageDownKey)
        select (selectedIndex - coarse);
    else if (code == juce::KeyPress::homeKey)
        select (0);
    else if (code == juce::KeyPress::endKey)
        select (numChoices - 1);
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        select (juce::roundToInt (choiceParameter.convertFrom0to1 (choiceParameter.getDefaultValue())));
    else if (code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey)
        showChoices();
    else
        return false;
    // The key counts as used even when the selection is already at an end.
    return true;
}

namespace
{
// Presents the strip to assistive technology as a combo box with a readable and settable text. The
// component owns its handler, so the references to the strip stay valid.
class ChoiceStripAccessibility : public juce::AccessibilityHandler
{
public:
    explicit ChoiceStripAccessibility (ChoiceStrip& strip)
        : juce::AccessibilityHandler (
              strip, juce::AccessibilityRole::comboBox,
              juce::AccessibilityActions().addAction (juce::AccessibilityActionType::showMenu,
                                                      [&strip] { strip.showChoices(); }),
              {std::make_unique<ChosenText> (strip)})
    {
    }

private:
    class ChosenText : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit ChosenText (ChoiceStrip& s) : strip (s) {}
        bool isReadOnly() const override { return false; }
        juce::String getCurrentValueAsString() const override
        {
            return strip.caption (strip.getSelectedIndex());
        }
        void setValueAsString (const juce::String& newValue) override
        {
            // Case and outer spaces are ignored, so " sine " matches a caption "Sine". Text that
            // matches no caption changes nothing.
            for (int i = 0; i < strip.getNumChoices(); ++i)
                if (strip.caption (i).equalsIgnoreCase (newValue.trim()))
                    strip.select (i);
        }

    private:
        ChoiceStrip& strip;
    };
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> ChoiceStrip::createAccessibilityHandler()
{
    return std::make_unique<ChoiceStripAccessibility> (*this);
}
} // namespace ui
} // namespace morvel
