#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace morvel
{
/** The readers of stored numbers (states and the user bank alike): a text is a number only when the
    whole of it is one, so "1e2", "7.9" or "5abc" are refused where a number is whole, and "nan" or
    "0.25s" where it is real. Callers use their default, or skip the entry, for a refused text. */

/** An optional sign and decimal digits, nothing else; saturates at the int limits, so a caller's range
    check limits or refuses a long number as it does a large one. */
std::optional<int> strictWholeNumber (const juce::String& text) noexcept;

/** A finite float in the framework's number syntax (leading white space, sign, digits with an optional
    point, an optional exponent: everything its writer produces), with nothing after it. */
std::optional<float> strictFiniteFloat (const juce::String& text) noexcept;

/** An on/off flag as this program writes it: "1" on, "0" off; anything else is refused. */
std::optional<bool> strictOnOff (const juce::String& text) noexcept;
} // namespace morvel
