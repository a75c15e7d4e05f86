/*
 * Holds one value and turns mouse, keyboard and accessibility input into changes of it, each
 * reported through onChange and followed by a repaint. The mouse goes through setFromY, which maps
 * a height to a value; keys and assistive tools go through setValue, which clamps and also
 * notifies the accessibility handler. Letting go of the mouse or of the last bending key returns a
 * pitch wheel to 0, while a mod wheel keeps its value. The ridges and the red marker are drawn
 * from that same value.
 */
#include "Wheel.h"

#include "Colours.h"

#include <cmath>

namespace morvel
{
namespace ui
{
Wheel::Wheel (bool pitchWheel, std::function<void (float)> changeCallback)
    : isPitch (pitchWheel), onChange (std::move (changeCallback))
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

void Wheel::setValue (float newValue)
{
    // A NaN would pass through jlimit unchanged, since its comparisons are all false, and would
    // then reach onChange and the drawing.
    if (!std::isfinite (newValue))
        return;
    value = juce::jlimit (isPitch ? -1.0f : 0.0f, 1.0f, newValue);
    if (onChange)
        onChange (value);
    repaint();
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

bool Wheel::keyPressed (const juce::KeyPress& key)
{
    // Keys with a modifier are passed on, so combinations such as Ctrl 0 stay available to the
    // components around the wheel.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;
    const int code = key.getKeyCode();
    const bool up = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey;
    const bool down = code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey;
    const bool pageUp = code == juce::KeyPress::pageUpKey, pageDown = code == juce::KeyPress::pageDownKey;
    const bool toDefault = code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey;
    // The pitch wheel jumps straight to an end and relies on keyStateChanged to bring it back;
    // Home and End are not taken in this mode.
    if (isPitch)
    {
        if (up || pageUp)
            setValue (1.0f);
        else if (down || pageDown)
            setValue (-1.0f);
        else if (toDefault)
            setValue (0.0f);
        else
            return false;
        return true;
    }
    // Steps may overshoot because setValue limits them: Page Up at 0.95 asks for 1.05 and gets
    // 1.0.
    if (up || down || pageUp || pageDown)
        setValue (value + (up || pageUp ? 1.0f : -1.0f) * (up || down ? 0.01f : 0.1f));
    else if (code == juce::KeyPress::homeKey)
        setValue (0.0f);
    else if (code == juce::KeyPress::endKey)
        setValue (1.0f);
    else if (toDefault)
        setValue (0.0f);
    else
        return false;
    return true;
}

bool Wheel::keyStateChanged (bool isKeyDown)
{
    // Only a key release on a bent pitch wheel matters. The test for 0 also keeps releases of
    // unrelated keys from sending onChange again.
    if (!isPitch || isKeyDown || value == 0.0f)
        return false;
    // These are the keys that bend in keyPressed, and the two lists must match. While one of them
    // is still down the bend stays, so letting go of Page Up with Up held changes nothing.
    for (const int held : {juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::leftKey,
                           juce::KeyPress::rightKey, juce::KeyPress::pageUpKey, juce::KeyPress::pageDownKey})
        if (juce::KeyPress::isKeyCurrentlyDown (held))
            return false;
    setValue (0.0f);
    return true;
}

namespace
{
class WheelAccessibility : public juce::AccessibilityHandler
{
public:
    WheelAccessibility (Wheel& wheel, bool pitch)
        : juce::AccessibilityHandler (wheel, juce::AccessibilityRole::slider, {},
                                      {std::make_unique<Position> (wheel, pitch)})
    {
    }

private:
    class Position : public juce::AccessibilityRangedNumericValueInterface
    {
    public:
        Position (Wheel& w, bool pitch) : wheel (w), isPitch (pitch) {}
        bool isReadOnly() const override { return false; }
        double getCurrentValue() const override { return wheel.getValue(); }
        // Going through the wheel's own setValue applies its limits and calls onChange, so a
        // change from a screen reader acts like a key press.
        void setValue (double newValue) override { wheel.setValue ((float) newValue); }
        AccessibleValueRange getRange() const override { return {{isPitch ? -1.0 : 0.0, 1.0}, 0.01}; }

    private:
        // The wheel owns its accessibility handler, which owns this object, so the reference does
        // not outlive the wheel.
        Wheel& wheel;
        bool isPitch;
    };
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> Wheel::createAccessibilityHandler()
{
    return std::make_unique<WheelAccessibility> (*this, isPitch);
}

void Wheel::setFromY (float y)
{
    const auto height = static_cast<float> (getHeight());
    // A wheel without a height would make the division below meaningless.
    if (height <= 0.0f || !std::isfinite (y))
        return;

    // The pitch value is computed first and then squeezed into 0..1 for the mod wheel: y 50 in a
    // height of 200 gives 0.5 for pitch and 0.75 for mod. Drags beyond the edges stay at the end
    // value.
    auto v = juce::jlimit (-1.0f, 1.0f, 1.0f - 2.0f * y / height);
    if (!isPitch)
        v = (v + 1.0f) / 2.0f;

    value = v;
    if (onChange)
        onChange (v);
    repaint();
}

void Wheel::mouseDown (const juce::MouseEvent& e)
{
    setFromY (e.position.y);
}

void Wheel::mouseDrag (const juce::MouseEvent& e)
{
    setFromY (e.position.y);
}

void Wheel::mouseUp (const juce::MouseEvent&)
{
    if (!isPitch)
        return;

    value = 0.0f;
    if (onChange)
        onChange (0.0f);
    repaint();
}

void Wheel::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    g.setColour (juce::Colour (0xff0a0b0du));
    g.fillRoundedRectangle (2.0f, 2.0f, juce::jmax (w - 4.0f, 0.0f), juce::jmax (h - 4.0f, 0.0f), 5.0f);

    // The body's width and height are held at 0 or more, so a very small wheel does not produce
    // negative sizes.
    const auto e = juce::jmax (w - 4.0f - 8.0f, 0.0f);
    const auto gh = juce::jmax (h - 4.0f - 6.0f, 0.0f);
    juce::ColourGradient body (juce::Colour (0xff4a4d55u), 6.0f, 0.0f, juce::Colour (0xff4a4d55u), e + 6.0f,
                               0.0f, false);
    body.addColour (0.5, juce::Colour (0xff15161au));
    g.setGradientFill (body);
    g.fillRoundedRectangle (6.0f, 5.0f, e, gh, 4.0f);

    // Ridges scroll with the value: 9 units per 0.1.
    g.setColour (juce::Colour (0xff0b0c0eu));
    // Adding 1000 keeps fmod's argument positive for a downward bend: -1 gives 910 and an offset
    // of 1, where -90 alone would give a zero or negative remainder.
    if (e > 4.0f)
        for (auto y = std::fmod (value * 90.0f + 1000.0f, 9.0f) + 5.0f; y < gh + 5.0f; y += 9.0f)
            g.fillRect (8.0f, std::trunc (y), e - 4.0f, 1.0f);

    // The mod value is stretched to -1..1 so both wheels share the marker formula. With gh at 100
    // the marker's top edge runs from 95 at the bottom to 11 at the top.
    const auto position = isPitch ? value : 2.0f * value - 1.0f;
    g.setColour (colours::red.withAlpha (static_cast<juce::uint8> (204)));
    g.fillRoundedRectangle (8.0f, gh / 2.0f + 5.0f - gh * position * 0.42f - 2.0f, e - 4.0f, 4.0f, 1.5f);
}
} // namespace ui
} // namespace morvel
