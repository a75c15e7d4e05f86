#include "ParameterOverrides.h"

#include "../../processor/ParamSpecs.h"
#include "RenderOptions.h"

#include <cmath>

namespace
{
bool parseDouble (const juce::String& text, double& value)
{
    char* end = nullptr;
    value = std::strtod (text.toRawUTF8(), &end);
    return text.isNotEmpty() && end != nullptr && *end == '\0';
}
} // namespace

void applyParameterOverride (juce::AudioProcessorValueTreeState& parameters, const juce::String& id,
                             const juce::String& valueText)
{
    const auto* spec = findParamSpec (id.toRawUTF8());
    auto* parameter = parameters.getParameter (id);
    if (spec == nullptr || parameter == nullptr)
        throw RenderError{"unknown parameter '" + id + "'"};

    double value = 0.0;
    const auto text = valueText.trim();
    if (spec->kind == ParamKind::Choice && !parseDouble (text, value))
    {
        const auto labels = juce::StringArray::fromTokens (spec->choices, "|", "");
        const int index = labels.indexOf (text, true);
        if (index < 0)
            throw RenderError{id + ": '" + text + "' is not one of " + labels.joinIntoString (", ")};
        value = index;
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
        throw RenderError{id + ": not a number: '" + text + "'"};
    }

    if (!std::isfinite (value))
        throw RenderError{id + ": not a finite number: '" + text + "'"};
    if (value < spec->min || value > spec->max)
        throw RenderError{id + ": " + text + " is outside " + juce::String (spec->min) + " to " +
                          juce::String (spec->max)};
    if ((spec->kind == ParamKind::Int || spec->kind == ParamKind::Choice || spec->kind == ParamKind::Bool) &&
        value != std::floor (value))
        throw RenderError{id + ": needs a whole number, got '" + text + "'"};

    parameter->setValueNotifyingHost (parameters.getParameterRange (id).convertTo0to1 ((float) value));
}
