/*
 * Turns a parameter value into the text shown for it: formatParamValue picks a rule by the row's
 * format, the signed rules share formatSigned, and choice rows go on to choiceText.
 */
#include "ValueText.h"

#include <cmath>

namespace morvel
{
namespace
{
long roundHalfAwayFromZero (float x)
{
    return std::lround (x);
}

juce::String fixed (double v, int decimals)
{
    return juce::String (v, decimals, false);
}
} // namespace

juce::String formatSigned (float x)
{
    const auto n = roundHalfAwayFromZero (x);
    // The sign is chosen after rounding, so 0.4 gives "0" rather than "+0", and -0.4 gives "0"
    // too.
    if (n > 0)
        return "+" + juce::String (n);
    return juce::String (n);
}

juce::String choiceText (const ParamSpec& spec, int index)
{
    if (const auto* label = spec.labels.at (index))
        return label;
    return juce::String (index);
}

juce::String formatParamValue (const ParamSpec& spec, float v)
{
    switch (spec.format)
    {
    case ValueFormat::percent:
        return juce::String (roundHalfAwayFromZero (v * 100.0f)) + " %";
    case ValueFormat::signedPercent:
        return formatSigned (v * 100.0f) + " %";
    case ValueFormat::cutoffHertz:
        // The cast cuts rather than rounds, so 999.9 shows "999 Hz" and the text never reads "1000
        // Hz" just below the switch to kilohertz.
        return v >= 1000.0f ? fixed (v / 1000.0f, 2) + " kHz" : juce::String ((int) v) + " Hz";
    case ValueFormat::rateHertz:
        return fixed (v, 2) + " Hz";
    case ValueFormat::seconds:
        return v < 1.0f ? juce::String (roundHalfAwayFromZero (v * 1000.0f)) + " ms" : fixed (v, 2) + " s";
    case ValueFormat::semitones:
        return formatSigned (v) + " st";
    case ValueFormat::octaves:
        return formatSigned (v) + " oct";
    case ValueFormat::cents:
        return (v > 0.0f ? "+" : "") + fixed (v, 1) + " ct";
    case ValueFormat::tempo:
        return fixed (v, 1) + " bpm";
    case ValueFormat::wholeNumber:
        return juce::String ((int) v);
    case ValueFormat::choiceLabel:
        // An index that arrives as 1.9999 has to round to 2; a plain cast would pick label 1.
        return choiceText (spec, (int) roundHalfAwayFromZero (v));
    case ValueFormat::onOff:
        return v > 0.5f ? "On" : "Off";
    }
    return {};
}
} // namespace morvel
