#include "ParameterLayout.h"

#include "ParamSpecs.h"

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& spec : paramSpecs())
    {
        const juce::ParameterID parameterId{spec.id, 1};
        const juce::String id{spec.id};
        const auto toText = [id] (float value, int) { return formatParamValue (id, value); };

        switch (spec.kind)
        {
        case ParamKind::Float:
            layout.add (std::make_unique<juce::AudioParameterFloat> (
                parameterId, spec.name,
                juce::NormalisableRange<float>{spec.min, spec.max, 0.0f, spec.skew, false}, spec.def,
                juce::AudioParameterFloatAttributes().withStringFromValueFunction (toText)));
            break;
        case ParamKind::Int:
            layout.add (std::make_unique<juce::AudioParameterInt> (
                parameterId, spec.name, (int) spec.min, (int) spec.max, (int) spec.def,
                juce::AudioParameterIntAttributes().withStringFromValueFunction (
                    [id] (int value, int) { return formatParamValue (id, (float) value); })));
            break;
        case ParamKind::Choice:
            layout.add (std::make_unique<juce::AudioParameterChoice> (
                parameterId, spec.name, juce::StringArray::fromTokens (spec.choices, "|", ""),
                (int) spec.def));
            break;
        case ParamKind::Bool:
            layout.add (std::make_unique<juce::AudioParameterBool> (parameterId, spec.name, spec.def > 0.5f));
            break;
        }
    }
    return layout;
}
