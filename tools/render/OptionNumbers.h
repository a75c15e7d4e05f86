#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace morvel
{
/** A decimal number as a person types it on a command line: an optional sign, digits with an optional
    fraction, an optional exponent, nothing else (no hexadecimal, "inf", "nan" or spaces inside; spaces
    around it are allowed). Read the same in every locale. Nothing when the text is not such a number or
    its value is not finite. */
std::optional<double> readDecimal (const juce::String& text);

/** True when the number has no fraction ("60", "60.0", "6e1"; not "60.5"). */
bool isWhole (double value) noexcept;
} // namespace morvel
