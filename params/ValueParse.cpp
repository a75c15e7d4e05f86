/*
 * Turns typed text into a parameter value, and a value into the nearby float whose text survives a
 * host's round trip. parseParamValue tries the words a row knows first, choice labels and switch
 * words, and only then splits the text into number and unit and scales it by the factors its
 * format allows. An empty optional passes up unchanged from each helper, so a text refused at one
 * stage is refused as a whole. typedValueForHost is a separate step for a value already in the
 * row's range; it relies on formatParamValue to tell whether two floats look the same.
 */
#include "ValueParse.h"

#include "TextNumbers.h"
#include "ValueText.h"

#include <cmath>

namespace morvel
{
namespace
{
struct NumberAndUnit
{
    float number = 0.0f;
    juce::String unit; ///< lower case, without white space around it
};

/** Splits "2.20 kHz" into 2.2 and "khz": a decimal number (sign, digits, point, exponent), then a unit. */
std::optional<NumberAndUnit> splitNumber (const juce::String& text)
{
    // The scan goes byte by byte: the closing zero ends each loop, and bytes of multi-byte
    // characters match none of the tests, so they fall into the unit.
    const auto* start = text.toRawUTF8();
    const auto* at = start;
    if (*at == '+' || *at == '-')
        ++at;
    int digits = 0;
    while (*at >= '0' && *at <= '9')
        ++at, ++digits;
    if (*at == '.')
    {
        ++at;
        while (*at >= '0' && *at <= '9')
            ++at, ++digits;
    }
    // Digits on either side of the point count, so "5." and ".5" pass while "-" or "." alone is
    // refused.
    if (digits == 0)
        return std::nullopt;
    // An "e" belongs to the number only when digits follow, with or without a sign; otherwise it
    // starts the unit. at[2] is read only after at[1] proved to be a sign, so the look-ahead stays
    // within the text.
    if ((*at == 'e' || *at == 'E') &&
        ((at[1] >= '0' && at[1] <= '9') || ((at[1] == '+' || at[1] == '-') && at[2] >= '0' && at[2] <= '9')))
    {
        at += 2;
        while (*at >= '0' && *at <= '9')
            ++at;
    }
    const auto numberText = juce::String::fromUTF8 (start, (int) (at - start));
    // The scan checks only the form; "1e99" gets this far and is refused here because it is not
    // finite as a float.
    const auto number =
        strictFiniteFloat (numberText.startsWithChar ('+') ? numberText.substring (1) : numberText);
    if (!number)
        return std::nullopt;
    return NumberAndUnit{*number, juce::String::fromUTF8 (at).trim().toLowerCase()};
}

/** The number with its unit turned into the parameter's: each unit a factor, "" the parameter's own. */
std::optional<float> scaled (const NumberAndUnit& value,
                             std::initializer_list<std::pair<const char*, double>> units)
{
    // Units must match exactly, and one outside the list gives nothing. With the seconds list
    // "350ms" finds "ms" and gives 350 * 0.001 = 0.35.
    for (const auto& [unit, factor] : units)
        if (value.unit == unit)
        {
            // The product is taken as a double and limited before the cast, so "3e38 k" is refused
            // at 3e41 instead of overflowing the float.
            const double result = (double) value.number * factor;
            if (!std::isfinite (result) || std::abs (result) > 3.0e38)
                return std::nullopt;
            return (float) result;
        }
    return std::nullopt;
}

std::optional<float> onOffFrom (const juce::String& lower)
{
    for (const auto* on : {"on", "true", "yes", "1"})
        if (lower == on)
            return 1.0f;
    for (const auto* off : {"off", "false", "no", "0"})
        if (lower == off)
            return 0.0f;
    return std::nullopt;
}
} // namespace

std::optional<float> parseParamValue (const ParamSpec& spec, const juce::String& typed)
{
    const auto text = typed.trim();
    if (text.isEmpty())
        return std::nullopt;

    // Labels come before numbers, so a label that is itself a number means its own position. A
    // text that matches no label goes on and is read as an index.
    if (spec.format == ValueFormat::choiceLabel)
    {
        for (int i = 0; i < spec.labels.count; ++i)
            if (text.equalsIgnoreCase (spec.labels.at (i)))
                return (float) i;
    }
    if (spec.format == ValueFormat::onOff)
        return onOffFrom (text.toLowerCase());

    const auto value = splitNumber (text);
    if (!value)
        return std::nullopt;
    switch (spec.format)
    {
    case ValueFormat::percent:
    case ValueFormat::signedPercent:
        // Only the sign divides by a hundred: "55%" gives 0.55, while a bare "55" stays 55.
        return scaled (*value, {{"", 1.0}, {"%", 0.01}});
    case ValueFormat::cutoffHertz:
    case ValueFormat::rateHertz:
        return scaled (*value, {{"", 1.0}, {"hz", 1.0}, {"k", 1000.0}, {"khz", 1000.0}});
    case ValueFormat::seconds:
        return scaled (*value, {{"", 1.0}, {"s", 1.0}, {"sec", 1.0}, {"ms", 0.001}});
    case ValueFormat::semitones:
        return scaled (*value, {{"", 1.0}, {"st", 1.0}, {"semi", 1.0}, {"semitones", 1.0}});
    case ValueFormat::octaves:
        return scaled (*value, {{"", 1.0}, {"oct", 1.0}, {"octaves", 1.0}});
    case ValueFormat::cents:
        return scaled (*value, {{"", 1.0}, {"ct", 1.0}, {"cent", 1.0}, {"cents", 1.0}});
    case ValueFormat::tempo:
        return scaled (*value, {{"", 1.0}, {"bpm", 1.0}});
    case ValueFormat::wholeNumber:
    case ValueFormat::choiceLabel:
        return scaled (*value, {{"", 1.0}});
    case ValueFormat::onOff:
        break;
    }
    return std::nullopt;
}

float typedValueForHost (const ParamSpec& spec, float value)
{
    if (spec.kind != ParamKind::Float)
        return value;
    const auto range = continuousRange (spec);
    const auto text = formatParamValue (spec, value);
    // Each time the host reads the position back and sets it again the value may move by a few of its last
    // bits; within a few round trips it settles on a value that stays.
    const auto keepsText = [&] (float candidate)
    {
        // A candidate passes once a round trip returns it unchanged. Each intermediate value must
        // also stay in range and show the same text; one that still moves after 16 trips is
        // refused.
        for (int roundTrip = 0; roundTrip < 16; ++roundTrip)
        {
            if (candidate < spec.min || candidate > spec.max || formatParamValue (spec, candidate) != text)
                return false;
            const float held = range.convertFrom0to1 (range.convertTo0to1 (candidate));
            if (held == candidate)
                return true;
            candidate = held;
        }
        return false;
    };
    // The search widens by one float on each side per step, so the first hit is the nearest; at
    // equal distance the higher one wins.
    float above = value, below = value;
    for (int step = 0; step < 256; ++step)
    {
        if (keepsText (above))
            return above;
        if (keepsText (below))
            return below;
        // nextafter stops at its target, so neither side leaves the row's range.
        above = std::nextafter (above, spec.max);
        below = std::nextafter (below, spec.min);
    }
    // With no stable neighbour within 255 floats either way, the typed value is returned as it is.
    return value;
}
} // namespace morvel
