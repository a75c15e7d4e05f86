#include "ParameterOverrides.h"

#include "../../params/ParamSpecs.h"
#include "../../params/ValueParse.h"
#include "OptionNumbers.h"
#include "ProgramsAndParameters.h"
#include "RenderOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace morvel
{
namespace
{
/** The options' one decimal reader; "nan" and "inf" pass as numbers, to be refused as not finite. */
bool parseDouble (const juce::String& text, double& value)
{
    if (const auto number = readDecimal (text))
    {
        value = *number;
        return true;
    }
    char* end = nullptr;
    value = std::strtod (text.toRawUTF8(), &end);
    return text.isNotEmpty() && end != nullptr && *end == '\0' && !std::isfinite (value);
}

/** A limit as a person types it: the shortest decimal text that reads back as the float limit. Typed
    values are compared with the number that text means, so "0.05" is inside 0.05 to 0.95 although the
    float nearest 0.05 is a little above it. */
juce::String limitText (float limit)
{
    // to_chars writes no terminator; the zero fill and the spare last byte supply it.
    char text[32] = {};
    std::to_chars (text, text + sizeof (text) - 1, limit);
    return text;
}

double typedLimit (float limit)
{
    // Widening the float directly would make 0.95f about 0.949999988 and refuse a typed "0.95".
    return std::strtod (limitText (limit).toRawUTF8(), nullptr);
}
} // namespace

void applyParameterOverride (juce::AudioProcessorValueTreeState& parameters, const juce::String& id,
                             const juce::String& valueText)
{
    const auto* spec = findParamSpec (id.toRawUTF8());
    auto* parameter = parameters.getParameter (id);
    if (spec == nullptr || parameter == nullptr)
    {
        juce::StringArray ids;
        for (const auto& row : paramSpecs())
            ids.add (row.id);
        const auto nearest = nearestOf (id, ids);
        throw RenderError{"unknown parameter '" + id + "'" +
                          (nearest.isNotEmpty() ? " (did you mean '" + nearest + "'?)" : juce::String()) +
                          ": see --list-params"};
    }

    double value = 0.0;
    const auto text = valueText.trim();
    if (spec->kind == ParamKind::Choice && !parseDouble (text, value))
    {
        const auto labels = spec->labels.toStringArray();
        const auto index = parseParamValue (*spec, text);
        if (!index)
            throw RenderError{id + ": '" + text + "' is not one of " + labels.joinIntoString (", ")};
        value = *index;
    }
    else if (spec->kind == ParamKind::Bool && !parseDouble (text, value))
    {
        const auto lower = text.toLowerCase();
        if (lower == "on" || lower == "true")
            value = 1.0;
        else if (lower == "off" || lower == "false")
            value = 0.0;
        else
            throw RenderError{id + ": '" + text + "' is not on or off"};
    }
    else if (!parseDouble (text, value))
    {
        // The panel's units and forms: "20 %", "2k", "800 Hz", "-12 st", "350 ms".
        const auto typed = parseParamValue (*spec, text);
        if (!typed)
            throw RenderError{id + ": not a number: '" + text + "'"};
        value = *typed;
    }

    if (!std::isfinite (value))
        throw RenderError{id + ": not a finite number: '" + text + "'"};
    if (value < typedLimit (spec->min) || value > typedLimit (spec->max))
        throw RenderError{id + ": " + text + " is outside " + limitText (spec->min) + " to " +
                          limitText (spec->max)};
    if ((spec->kind == ParamKind::Int || spec->kind == ParamKind::Choice || spec->kind == ParamKind::Bool) &&
        value != std::floor (value))
        throw RenderError{id + ": needs a whole number, got '" + text + "'"};

    const float inRange = std::clamp ((float) value, spec->min, spec->max);
    parameter->setValueNotifyingHost (parameters.getParameterRange (id).convertTo0to1 (inRange));
}
} // namespace morvel
