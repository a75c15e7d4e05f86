/*
 * Turns key presses on a focused knob or switch into value changes. keyPressed reduces the key to
 * a ValueKey with valueKeyFor, then acts on the type of the component the press came from: a
 * slider gets the value knobValueAfter works out, a toggle button an on or off state. Returning
 * true ends the key here; false lets it go on to the control's own handling and its parents.
 */
#include "ControlKeys.h"

#include <cmath>
#include <utility>

namespace morvel
{
namespace keys
{
ValueKey valueKeyFor (const juce::KeyPress& key) noexcept
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return ValueKey::none;
    // The framework's key codes are run-time constants on some platforms: a table, not a switch.
    const std::pair<int, ValueKey> keys[]{
        {juce::KeyPress::upKey, ValueKey::fineUp},        {juce::KeyPress::rightKey, ValueKey::fineUp},
        {juce::KeyPress::downKey, ValueKey::fineDown},    {juce::KeyPress::leftKey, ValueKey::fineDown},
        {juce::KeyPress::pageUpKey, ValueKey::coarseUp},  {juce::KeyPress::pageDownKey, ValueKey::coarseDown},
        {juce::KeyPress::homeKey, ValueKey::toStart},     {juce::KeyPress::endKey, ValueKey::toEnd},
        {juce::KeyPress::deleteKey, ValueKey::toDefault}, {juce::KeyPress::backspaceKey, ValueKey::toDefault},
        {juce::KeyPress::returnKey, ValueKey::activate},  {juce::KeyPress::spaceKey, ValueKey::activate},
    };
    for (const auto& [code, valueKey] : keys)
        if (key.getKeyCode() == code)
            return valueKey;
    return ValueKey::none;
}

double knobValueAfter (juce::Slider& knob, ValueKey key)
{
    const auto value = knob.getValue();
    const auto interval = knob.getInterval();
    const auto span = knob.getMaximum() - knob.getMinimum();
    const auto steps = interval > 0.0 ? span / interval : 0.0;
    // A span of 24 with an interval of 1 gives 24 steps and moves in whole intervals; an interval
    // of 0 leaves steps at 0, which sends a continuous knob to the proportional path.
    const bool counted = steps > 0.0 && steps <= 100.0;
    const auto step = [&] (double fraction, int direction)
    {
        // With 24 steps a coarse key moves round (2.4) = 2 intervals, while a fine key rounds 0.24
        // to 0 and is raised to 1 so that it still moves the knob. The sum may pass the ends;
        // setValue in keyPressed limits it to the range.
        if (counted)
            return value + direction * interval * juce::jmax (1.0, std::round (steps * fraction));
        // Along the knob's travel, so a skewed range moves as far per key at every position.
        const auto proportion =
            juce::jlimit (0.0, 1.0, knob.valueToProportionOfLength (value) + direction * fraction);
        return knob.proportionOfLengthToValue (proportion);
    };
    switch (key)
    {
    case ValueKey::fineUp:
        return step (0.01, 1);
    case ValueKey::fineDown:
        return step (0.01, -1);
    case ValueKey::coarseUp:
        return step (0.1, 1);
    case ValueKey::coarseDown:
        return step (0.1, -1);
    case ValueKey::toStart:
        return knob.getMinimum();
    case ValueKey::toEnd:
        return knob.getMaximum();
    case ValueKey::toDefault:
        return knob.isDoubleClickReturnEnabled() ? knob.getDoubleClickReturnValue() : value;
    case ValueKey::activate:
    case ValueKey::none:
        break;
    }
    return value;
}

ControlKeys::ControlKeys (ParameterOf parameterOfControl) : parameterOf (std::move (parameterOfControl)) {}

bool ControlKeys::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    const auto valueKey = valueKeyFor (key);
    if (valueKey == ValueKey::none)
        return false;
    if (auto* knob = dynamic_cast<juce::Slider*> (origin))
    {
        if (valueKey == ValueKey::activate)
            return false;
        auto* parameter = parameterOf ? parameterOf (knob->getComponentID()) : nullptr;
        if (parameter != nullptr)
            parameter->beginChangeGesture();
        // The synchronous notification runs the knob's listeners before setValue returns, so what
        // they change falls between the begin and the end of the gesture.
        knob->setValue (knobValueAfter (*knob, valueKey), juce::sendNotificationSync);
        if (parameter != nullptr)
            parameter->endChangeGesture();
        return true;
    }
    if (auto* button = dynamic_cast<juce::ToggleButton*> (origin))
    {
        const bool on = button->getToggleState();
        bool wanted = on;
        switch (valueKey)
        {
        case ValueKey::activate:
            wanted = !on;
            break;
        case ValueKey::fineUp:
        case ValueKey::coarseUp:
        case ValueKey::toEnd:
            wanted = true;
            break;
        case ValueKey::fineDown:
        case ValueKey::coarseDown:
        case ValueKey::toStart:
            wanted = false;
            break;
        case ValueKey::toDefault:
        {
            auto* parameter = parameterOf ? parameterOf (button->getComponentID()) : nullptr;
            // The default is normalised to 0..1, so 0.5 and above means on; with no parameter the
            // switch goes off.
            wanted = parameter != nullptr ? parameter->getDefaultValue() >= 0.5f : false;
        }
        break;
        case ValueKey::none:
            break;
        }
        // Up, Page Up or End on a switch that is already on changes nothing and notifies nobody,
        // yet the key still counts as used.
        if (wanted != on)
            button->setToggleState (wanted, juce::sendNotificationSync);
        return true;
    }
    return false;
}
} // namespace keys
} // namespace morvel
