// Every parameter turns typed text into its value by its display rule: the texts it shows read back as
// themselves, and the units a musician types ("350 Hz", "2k", "-12 st", "SQR") mean what they say.

#include "../../params/ParamSpecs.h"
#include "../../params/ValueParse.h"
#include "../../params/ValueText.h"
#include "../../processor/MorvelOneAudioProcessor.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace
{
const ParamSpec& row (const char* id)
{
    const auto* spec = findParamSpec (id);
    EXPECT_NE (spec, nullptr) << id;
    return *spec;
}
} // namespace

TEST (TypedValue, EveryRowReadsBackTheTextsItShows)
{
    for (const auto& spec : paramSpecs())
    {
        SCOPED_TRACE (spec.id);
        for (int step = 0; step <= 20; ++step)
        {
            // Across the range, on the skew the host's slider moves along.
            const float proportion = (float) step / 20.0f;
            const float skewed = std::pow (proportion, 1.0f / spec.skew);
            float value = spec.min + (spec.max - spec.min) * skewed;
            if (spec.kind != ParamKind::Float)
                value = std::round (value);
            const auto shown = formatParamValue (spec, value);
            const auto typed = parseParamValue (spec, shown);
            ASSERT_TRUE (typed.has_value()) << "'" << shown << "' does not read";
            EXPECT_EQ (formatParamValue (spec, *typed), shown) << "from " << value;
        }
    }
}

TEST (TypedValue, UnitsAndFormsMeanWhatTheySay)
{
    struct Case
    {
        const char* id;
        const char* text;
        float value;
    };
    const Case cases[] = {
        {"cutoff", "350 Hz", 350.0f},    {"cutoff", "350hz", 350.0f},     {"cutoff", "2k", 2000.0f},
        {"cutoff", "2.20 kHz", 2200.0f}, {"cutoff", " 800 ", 800.0f},     {"osc1_level", "20 %", 0.2f},
        {"osc1_level", "20%", 0.2f},     {"osc1_level", "0.2", 0.2f},     {"env_amt", "-40 %", -0.4f},
        {"env_amt", "+40 %", 0.4f},      {"a_attack", "350 ms", 0.35f},   {"a_attack", "1.2 s", 1.2f},
        {"a_attack", "0.35", 0.35f},     {"osc2_semi", "-12 st", -12.0f}, {"osc2_semi", "7", 7.0f},
        {"osc1_oct", "+2 oct", 2.0f},    {"osc2_fine", "-5.0 ct", -5.0f}, {"osc2_fine", "3 cents", 3.0f},
        {"osc1_wave", "SQR", 1.0f},      {"osc1_wave", "sqr", 1.0f},      {"osc1_wave", "3", 3.0f},
        {"arp_rate", "1/16T", 4.0f},     {"arp_on", "On", 1.0f},          {"arp_on", "off", 0.0f},
        {"arp_on", "yes", 1.0f},         {"arp_on", "0", 0.0f},           {"cutoff", "1e3 Hz", 1000.0f},
    };
    for (const auto& c : cases)
    {
        const auto typed = parseParamValue (row (c.id), c.text);
        ASSERT_TRUE (typed.has_value()) << c.id << " '" << c.text << "'";
        EXPECT_FLOAT_EQ (*typed, c.value) << c.id << " '" << c.text << "'";
    }
}

TEST (TypedValue, TextsThatAreNoValueAreRefused)
{
    struct Case
    {
        const char* id;
        const char* text;
    };
    const Case cases[] = {{"cutoff", ""},          {"cutoff", "loud"},      {"cutoff", "350 parsecs"},
                          {"cutoff", "nan"},       {"cutoff", "1e40"},      {"cutoff", "Hz"},
                          {"cutoff", "3 5"},       {"osc1_level", "20 Hz"}, {"a_attack", "350 Hz"},
                          {"osc1_wave", "WOBBLE"}, {"arp_on", "maybe"},     {"osc2_semi", "-12 ct"},
                          {"cutoff", "0x10"},      {"cutoff", "inf Hz"}};
    for (const auto& c : cases)
        EXPECT_FALSE (parseParamValue (row (c.id), c.text).has_value()) << c.id << " '" << c.text << "'";
}

TEST (TypedValue, TheHostsParametersReadTypedTextByTheSameRule)
{
    juce::ScopedJuceInitialiser_GUI framework; // the parameter tree's timers need a message manager
    MorvelOneAudioProcessor processor{juce::File()};
    for (const auto& spec : paramSpecs())
    {
        SCOPED_TRACE (spec.id);
        auto* parameter = processor.parameters.getParameter (spec.id);
        ASSERT_NE (parameter, nullptr);
        // The text the host shows for a value reads back as that value.
        for (const float normalised : {0.0f, 0.37f, 1.0f})
        {
            const auto shown = parameter->getText (normalised, 64);
            EXPECT_EQ (parameter->getText (parameter->getValueForText (shown), 64), shown);
        }
    }
    auto* cutoff = processor.parameters.getParameter ("cutoff");
    EXPECT_EQ (cutoff->getText (cutoff->getValueForText ("2.2k"), 64), "2.20 kHz");
    // A text that is no value gives the default, not the range's end.
    EXPECT_EQ (cutoff->getValueForText ("loud"), cutoff->getDefaultValue());
}
