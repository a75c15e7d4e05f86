#pragma once

#include <juce_core/juce_core.h>

namespace morvel
{
/** Like atoi: leading white space, an optional sign, then decimal digits up to the first other
    character; no digits give 0. Saturates at the int limits instead of overflowing. */
int leadingInteger (const juce::String& text) noexcept;

/** The leading decimal number of text as a float (leading white space allowed; no number gives 0).
    "nan", "inf" and values beyond the float range are malformed and also give 0. */
float finiteFloatOrZero (const juce::String& text) noexcept;
} // namespace morvel
