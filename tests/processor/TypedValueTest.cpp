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

namespace
{
/** The texts at the edge of a rule that name a value the rule shows otherwise: a time just under a second
    rounds up to "1000 ms", and a fine tune within 0.05 cents of zero keeps its sign. Each reads as what it
    says, which shows as "1.00 s" and "0.0 ct"; every other text reads back as itself. */
struct EdgeText
{
    ValueFormat format;
    const char* text;
    float value;
};
constexpr EdgeText edgeTexts[] = {{ValueFormat::seconds, "1000 ms", 1.0f},
                                  {ValueFormat::cents, "+0.0 ct", 0.0f},
                                  {ValueFormat::cents, "-0.0 ct", 0.0f}};

const EdgeText* edgeTextOf (const ParamSpec& spec, const juce::String& text)
{
    for (const auto& edge : edgeTexts)
        if (edge.format == spec.format && text == edge.text)
            return &edge;
    return nullptr;
}

/** Values a host can set, dense enough that each text the row shows appears: every whole value of a
    discrete row; for a continuous one, steps along the skew a host's slider moves on, and the floats on
    both sides of each place where the text changes. */
std::vector<float> valuesShowingEveryText (const ParamSpec& spec)
{
    std::vector<float> values;
    if (spec.kind != ParamKind::Float)
    {
        for (int v = (int) spec.min; v <= (int) spec.max; ++v)
            values.push_back ((float) v);
        return values;
    }
    const auto range = continuousRange (spec);
    constexpr int steps = 20000;
    float previous = spec.min;
    values.push_back (previous);
    for (int step = 1; step <= steps; ++step)
    {
        const float next = range.convertFrom0to1 ((float) step / (float) steps);
        const auto nextText = formatParamValue (spec, next);
        if (formatParamValue (spec, previous) != nextText)
        {
            float below = previous, above = next;
            while (std::nextafter (below, above) != above)
            {
                const float middle = below + (above - below) * 0.5f;
                (formatParamValue (spec, middle) == nextText ? above : below) = middle;
            }
            values.push_back (below);
            values.push_back (above);
        }
        values.push_back (next);
        previous = next;
    }
    return values;
}
} // namespace

TEST (TypedValue, EveryTextEveryRowShowsReadsBackAsItself)
{
    for (const auto& spec : paramSpecs())
    {
        SCOPED_TRACE (spec.id);
        int edgesSeen = 0;
        for (const float value : valuesShowingEveryText (spec))
        {
            const auto shown = formatParamValue (spec, value);
            const auto typed = parseParamValue (spec, shown);
            ASSERT_TRUE (typed.has_value()) << "'" << shown << "' does not read";
            if (const auto* edge = edgeTextOf (spec, shown))
            {
                ++edgesSeen;
                EXPECT_EQ (*typed, edge->value) << "'" << shown << "' from " << value;
            }
            else
            {
                ASSERT_EQ (formatParamValue (spec, *typed), shown) << "from " << value;
            }
        }
        for (const auto& edge : edgeTexts)
            if (edge.format == spec.format)
            {
                EXPECT_GT (edgesSeen, 0) << "the sweep reaches '" << edge.text << "'";
            }
    }
}

TEST (TypedValue, EveryTextTheHostShowsReadsBackAsItself)
{
    juce::ScopedJuceInitialiser_GUI framework; // the parameter tree's timers need a message manager
    MorvelOneAudioProcessor processor{juce::File()};
    for (const auto& spec : paramSpecs())
    {
        SCOPED_TRACE (spec.id);
        auto* parameter = processor.parameters.getParameter (spec.id);
        ASSERT_NE (parameter, nullptr);
        for (const float value : valuesShowingEveryText (spec))
        {
            const float normalised = parameter->convertTo0to1 (value);
            const auto shown = parameter->getText (normalised, 64);
            const float typed = parameter->getValueForText (shown);
            if (const auto* edge = edgeTextOf (spec, shown))
            {
                EXPECT_EQ (parameter->getText (typed, 64), formatParamValue (spec, edge->value))
                    << "'" << shown << "'";
            }
            else
            {
                ASSERT_EQ (parameter->getText (typed, 64), shown) << "from " << value;
                // Held, read back and set again (as a host or an attachment does), it keeps the text.
                parameter->setValueNotifyingHost (typed);
                for (int roundTrip = 0; roundTrip < 4; ++roundTrip)
                {
                    ASSERT_EQ (parameter->getText (parameter->getValue(), 64), shown)
                        << "held, from " << value;
                    parameter->setValueNotifyingHost (parameter->getValue());
                }
            }
            // A step of a discrete parameter comes back exactly.
            if (spec.kind != ParamKind::Float)
            {
                EXPECT_EQ (typed, normalised) << "'" << shown << "'";
            }
        }
    }
}
