/*
 * Turns the parameter table into the framework's parameters: one pass over the rows picks the JUCE
 * class that fits each row's kind and adds it to the layout that is returned. Every parameter
 * carries two text functions that point back at its row. Values become text through
 * formatParamValue; typed text goes through one shared parse-and-limit step, whose float result
 * each kind then turns into its own type.
 */
#include "ParameterLayout.h"

#include "../params/ParamSpecs.h"
#include "../params/ValueParse.h"
#include "../params/ValueText.h"

#include <cmath>

namespace morvel
{
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& spec : paramSpecs())
    {
        const juce::ParameterID parameterId{spec.id, 1};
        // The rows live as long as the program: the texts read them where they are.
        const auto* row = &spec;
        // Every kind shows its value and reads typed text (a host's generic editor) by the row's display
        // rule; a text that is no value of the row gives its default.
        const auto typed = [row] (const juce::String& text)
        {
            const auto value = parseParamValue (*row, text);
            // The limit comes before typedValueForHost, so that function gets only values within
            // min and max: in a row of 0 to 10, a typed 25 goes in as 10. The default skips both
            // steps.
            return value ? typedValueForHost (*row, juce::jlimit (row->min, row->max, *value)) : row->def;
        };

        switch (spec.kind)
        {
        case ParamKind::Float:
            layout.add (std::make_unique<juce::AudioParameterFloat> (
                parameterId, spec.name, continuousRange (spec), spec.def,
                juce::AudioParameterFloatAttributes()
                    .withStringFromValueFunction ([row] (float value, int)
                                                  { return formatParamValue (*row, value); })
                    .withValueFromStringFunction (typed)));
            break;
        case ParamKind::Int:
            // The casts cut off fractions, so an Int row's min, max and default must be whole
            // numbers. Typed text is rounded instead: 2.9999 gives 3, where a cast would give 2.
            layout.add (std::make_unique<juce::AudioParameterInt> (
                parameterId, spec.name, (int) spec.min, (int) spec.max, (int) spec.def,
                juce::AudioParameterIntAttributes()
                    .withStringFromValueFunction ([row] (int value, int)
                                                  { return formatParamValue (*row, (float) value); })
                    .withValueFromStringFunction ([typed] (const juce::String& text)
                                                  { return (int) std::lround (typed (text)); })));
            break;
        case ParamKind::Choice:
            // The default is a label's index, counted from 0.
            layout.add (std::make_unique<juce::AudioParameterChoice> (
                parameterId, spec.name, spec.labels.toStringArray(), (int) spec.def,
                juce::AudioParameterChoiceAttributes()
                    .withStringFromValueFunction ([row] (int index, int)
                                                  { return formatParamValue (*row, (float) index); })
                    .withValueFromStringFunction ([typed] (const juce::String& text)
                                                  { return (int) std::lround (typed (text)); })));
            break;
        case ParamKind::Bool:
            // The default and typed text share one threshold: exactly 0.5 is off.
            layout.add (std::make_unique<juce::AudioParameterBool> (
                parameterId, spec.name, spec.def > 0.5f,
                juce::AudioParameterBoolAttributes()
                    .withStringFromValueFunction ([row] (bool on, int)
                                                  { return formatParamValue (*row, on ? 1.0f : 0.0f); })
                    .withValueFromStringFunction ([typed] (const juce::String& text)
                                                  { return typed (text) > 0.5f; })));
            break;
        }
    }
    return layout;
}
} // namespace morvel
