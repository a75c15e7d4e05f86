#pragma once

#include "ParamSpecs.h"

namespace morvel
{
/** The text of a value of this row as its format rule shows it (a choice by its index, a switch on
    above 0.5). A choice index without a label shows as the number. */
juce::String formatParamValue (const ParamSpec& spec, float value);

/** The label of a choice, or the index as a number when the row has no such label. */
juce::String choiceText (const ParamSpec& spec, int index);

/** x rounded half away from zero, with "+" when positive, "-" when negative, no sign for 0. */
juce::String formatSigned (float x);
} // namespace morvel
