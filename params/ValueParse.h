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
} // namespace morvel
