#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace morvel
{
namespace keys
{
/** What a key asks of a focused knob or switch. */
enum class ValueKey
{
    none,
    fineUp,
    fineDown,
    coarseUp,
    coarseDown,
    toStart,
    toEnd,
    toDefault,
    activate
};

/** Arrows (up and right raise), Page Up/Down, Home/End, Delete/Backspace, Enter/Space; a key with Ctrl,
    Alt or Shift held is none of them (those belong to the panel's own shortcuts). */
ValueKey valueKeyFor (const juce::KeyPress& key) noexcept;

/** A knob's value after the key: a fine step is 1/100 of its travel and a coarse one 1/10, or one and
    a tenth of its steps where it has 100 steps or fewer; the ends and the default as they are. */
double knobValueAfter (juce::Slider& knob, ValueKey key);

/** The keys of the panel's knobs and switches, put on each as its key listener so it hears them before
    the control's own handling. A knob moves through setValue inside its parameter's change gesture, as
    a drag moves it (the host and the undo history see the gesture); a switch flips through
    setToggleState as a click flips it. Keys it does not use rise to the panel (notes, shortcuts). */
class ControlKeys : public juce::KeyListener
{
public:
    /** The parameter a control (by its component ID) is attached to, or none. */
    using ParameterOf = std::function<juce::RangedAudioParameter*(const juce::String& parameterId)>;
    explicit ControlKeys (ParameterOf parameterOf);

    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

private:
    ParameterOf parameterOf;
};
} // namespace keys
} // namespace morvel
