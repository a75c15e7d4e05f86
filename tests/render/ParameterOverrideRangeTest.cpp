// Every parameter's range ends, typed as a person types them, are accepted and land exactly on the limit;
// a value just outside is refused.

#include "params/ParamSpecs.h"
#include "processor/MorvelOneAudioProcessor.h"
#include "tools/render/ParameterOverrides.h"
#include "tools/render/RenderOptions.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>

using namespace morvel;

namespace
{
/** The shortest decimal text that reads back as the float: what a person types for "0.05". */
std::string shortestText (float value)
{
    char text[32] = {};
    std::to_chars (text, text + sizeof (text) - 1, value);
    return text;
}

/** A value a little beyond the limit: one whole step for whole numbers, a millionth of the range else. */
std::string justOutside (const ParamSpec& spec, bool above)
{
    const double limit = std::strtod (shortestText (above ? spec.max : spec.min).c_str(), nullptr);
    const double step = spec.kind == ParamKind::Float ? ((double) spec.max - spec.min) * 1.0e-6 : 1.0;
    char text[40];
    std::snprintf (text, sizeof (text), "%.9g", above ? limit + step : limit - step);
    return text;
}

float plainValue (MorvelOneAudioProcessor& processor, const char* id)
{
    auto* parameter = processor.parameters.getParameter (id);
    return processor.parameters.getParameterRange (id).convertFrom0to1 (parameter->getValue());
}
} // namespace

TEST (ParameterOverride, EveryRangeEndTypedByAPersonIsAccepted)
{
    juce::ScopedJuceInitialiser_GUI framework; // the processor starts timers, as in any host
    MorvelOneAudioProcessor processor;
    ASSERT_EQ (paramSpecs().size(), 68u);
    for (const auto& spec : paramSpecs())
        for (const float limit : {spec.min, spec.max})
        {
            const auto text = shortestText (limit);
            SCOPED_TRACE (std::string (spec.id) + "=" + text);
            try
            {
                applyParameterOverride (processor.parameters, spec.id, text);
            }
            catch (const RenderError& error)
            {
                ADD_FAILURE() << error.message;
                continue;
            }
            EXPECT_EQ (plainValue (processor, spec.id), limit);
        }
}

TEST (ParameterOverride, TheLimitsNamedByUsersWhoHitThem)
{
    const char* const cases[][2] = {{"a_attack", "0.0005"},  {"f_attack", "0.0005"}, {"pulse_width", "0.05"},
                                    {"pulse_width", "0.95"}, {"arp_gate", "0.05"},   {"lfo1_rate", "0.05"}};
    juce::ScopedJuceInitialiser_GUI framework; // the processor starts timers, as in any host
    MorvelOneAudioProcessor processor;
    for (const auto& [id, value] : cases)
    {
        SCOPED_TRACE (std::string (id) + "=" + value);
        EXPECT_NO_THROW (applyParameterOverride (processor.parameters, id, value));
    }
}

TEST (ParameterOverride, AValueJustOutsideEveryRangeIsRefused)
{
    juce::ScopedJuceInitialiser_GUI framework; // the processor starts timers, as in any host
    MorvelOneAudioProcessor processor;
    for (const auto& spec : paramSpecs())
        for (const bool above : {false, true})
        {
            const auto text = justOutside (spec, above);
            SCOPED_TRACE (std::string (spec.id) + "=" + text);
            const float before = plainValue (processor, spec.id);
            try
            {
                applyParameterOverride (processor.parameters, spec.id, text);
                ADD_FAILURE() << "accepted";
            }
            catch (const RenderError& error)
            {
                EXPECT_TRUE (error.message.contains ("is outside " + shortestText (spec.min) + " to " +
                                                     shortestText (spec.max)))
                    << error.message;
            }
            EXPECT_EQ (plainValue (processor, spec.id), before);
        }
}

TEST (ParameterOverride, EveryChoiceIsSetByItsLabelAndAnUnknownLabelNamesThemAll)
{
    juce::ScopedJuceInitialiser_GUI framework; // the processor starts timers, as in any host
    MorvelOneAudioProcessor processor;
    for (const auto& spec : paramSpecs())
    {
        if (spec.kind != ParamKind::Choice)
            continue;
        SCOPED_TRACE (spec.id);
        for (int i = spec.labels.count - 1; i >= 0; --i)
        {
            applyParameterOverride (processor.parameters, spec.id, spec.labels.at (i));
            EXPECT_EQ (plainValue (processor, spec.id), (float) i) << spec.labels.at (i);
        }
        try
        {
            applyParameterOverride (processor.parameters, spec.id, "NONE");
            ADD_FAILURE() << "accepted";
        }
        catch (const RenderError& error)
        {
            EXPECT_EQ (error.message, juce::String (spec.id) + ": 'NONE' is not one of " +
                                          spec.labels.toStringArray().joinIntoString (", "));
        }
    }
}
