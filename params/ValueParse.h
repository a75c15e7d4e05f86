#pragma once

#include "ParamSpecs.h"

#include <optional>

namespace morvel
{
/** Reads a value of this row as a person or a host types it: the text its display rule shows ("350 Hz",
    "2.20 kHz", "-12 st", "SQR", "On"), the same with other spacing and case and the units' short forms
    ("2k", "350ms", "1.2s", "55%"), or a bare number in the parameter's own unit (a fraction for a
    percentage, seconds, hertz). A choice also takes its index, a switch on/off, true/false, yes/no or 1/0.
    The result is in the parameter's unit and not limited to its range; nothing for a text that is none
    of these (no number, another unit, not finite). */
std::optional<float> parseParamValue (const ParamSpec& spec, const juce::String& text);

/** The value to give a host's parameter for a typed value in the row's range. The host keeps a
    continuous parameter as a position on its skewed range, and the value it reads back from there may lie
    a few bits below or above the typed one: enough for a rule that cuts ("350 Hz") or changes unit at a
    second ("1.00 s") to show the next text down. So this is the value itself where its position keeps
    showing its text, otherwise the nearest float that does; a discrete row's steps are exact. */
float typedValueForHost (const ParamSpec& spec, float value);
} // namespace morvel
