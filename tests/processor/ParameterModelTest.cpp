// The parameter model against the rows and texts the product had before the model held its own display
// rules (tests/processor/data): every value and every shown text must stay as it was.
#include "../support/UniqueScratchFolder.h"
#include "params/ParamSpecs.h"
#include "params/ValueText.h"
#include "processor/MorvelOneAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

using namespace morvel;

namespace
{
/** The tab-separated lines of a committed data file. */
std::vector<juce::StringArray> dataLines (const char* name)
{
    juce::StringArray lines;
    juce::File (MORVEL_PARAMETER_DATA).getChildFile (name).readLines (lines);
    std::vector<juce::StringArray> rows;
    // Blank lines are skipped, so a final line break adds no row. A file that can't be read gives
    // no rows at all, which the row count in the first test and the set of shown ids in the third
    // then report.
    for (const auto& line : lines)
        if (line.isNotEmpty())
            rows.push_back (juce::StringArray::fromTokens (line, "\t", ""));
    return rows;
}

float floatOf (const juce::String& text)
{
    // Parsing straight to float, not through double, lets the tests compare with EXPECT_EQ: the
    // text and a float literal with the same digits give the same value. Text that is no number
    // gives 0.
    return std::strtof (text.toRawUTF8(), nullptr);
}

/** The kinds by their enumerators' values, as the data file names them. */
const char* kindName (ParamKind kind)
{
    // Indexed by the enumerator's value with no range check, so a new ParamKind needs its name
    // here at the same position.
    constexpr const char* names[] = {"Float", "Int", "Choice", "Bool"};
    return names[(size_t) kind];
}
} // namespace

TEST (ParameterModel, EveryRowKeepsItsOrderAndValues)
{
    const auto expected = dataLines ("parameter-rows.tsv");
    const auto& rows = paramSpecs();
    // Stops the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ (rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& spec = rows[i];
        const auto& want = expected[i];
        SCOPED_TRACE (want[0]);
        // The columns are id, name, kind, minimum, maximum, default, skew and the labels joined by
        // "|". A row without labels still needs its last tab to reach eight fields.
        ASSERT_EQ (want.size(), 8);
        EXPECT_EQ (juce::String (spec.id), want[0]);
        EXPECT_EQ (juce::String (spec.name), want[1]);
        EXPECT_EQ (juce::String (kindName (spec.kind)), want[2]);
        EXPECT_EQ (spec.min, floatOf (want[3]));
        EXPECT_EQ (spec.max, floatOf (want[4]));
        EXPECT_EQ (spec.def, floatOf (want[5]));
        EXPECT_EQ (spec.skew, floatOf (want[6]));
        EXPECT_EQ (spec.labels.toStringArray().joinIntoString ("|"), want[7]);
    }
}

TEST (ParameterModel, KindFormatAndLabelsAgree)
{
    for (const auto& spec : paramSpecs())
    {
        SCOPED_TRACE (spec.id);
        // Comparing the two conditions checks both directions: a choice must use the label format,
        // and the label format may belong to nothing but a choice. The next two lines work the
        // same way.
        EXPECT_EQ (spec.kind == ParamKind::Choice, spec.format == ValueFormat::choiceLabel);
        EXPECT_EQ (spec.kind == ParamKind::Bool, spec.format == ValueFormat::onOff);
        EXPECT_EQ (spec.kind == ParamKind::Choice, spec.labels.count > 0);
        if (spec.kind == ParamKind::Choice)
        {
            // A choice's value is the index of its label, counted from 0, so a maximum of 6 needs
            // 7 labels.
            EXPECT_EQ (spec.labels.count, (int) spec.max + 1);
        }
        // The indices just outside both ends must give null. For a row without labels the count is
        // 0, so there even index 0 has to be null.
        EXPECT_EQ (spec.labels.at (-1), nullptr);
        EXPECT_EQ (spec.labels.at (spec.labels.count), nullptr);
    }
}

TEST (ParameterModel, EveryRowShowsTheTextsItShowedBefore)
{
    std::set<juce::String> shown;
    for (const auto& line : dataLines ("parameter-texts.tsv"))
    {
        ASSERT_EQ (line.size(), 3);
        const auto* spec = findParamSpec (line[0].toRawUTF8());
        ASSERT_NE (spec, nullptr) << line[0];
        EXPECT_EQ (formatParamValue (*spec, floatOf (line[1])), line[2]) << line[0] << " " << line[1];
        // Collects the ids that had at least one text, so the loop below fails for a parameter
        // added to the table without lines in the data file.
        shown.insert (line[0]);
    }
    for (const auto& spec : paramSpecs())
        EXPECT_EQ (shown.count (spec.id), 1u) << "no texts for " << spec.id;
}

TEST (ParameterModel, ChoiceTextsAreTheLabelsAndNumbersBeyondThem)
{
    const auto* mode = findParamSpec ("arp_mode");
    ASSERT_NE (mode, nullptr);
    // Values round to the nearest index, with a half going up: 0.4 is still UP (0) and 0.5 is
    // already DOWN (1). With labels for 0 to 6, the values 7 and -1 have none and are shown as
    // numbers.
    const std::pair<float, const char*> cases[] = {{0.0f, "UP"},    {0.4f, "UP"}, {0.5f, "DOWN"},
                                                   {6.0f, "CHORD"}, {7.0f, "7"},  {-1.0f, "-1"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ (formatParamValue (*mode, value), juce::String (text)) << value;
    EXPECT_EQ (choiceText (*mode, 6), "CHORD");
    EXPECT_EQ (choiceText (*mode, 99), "99");
}

TEST (ParameterModel, TheHostShowsTheModelsTextsAndLabels)
{
    juce::ScopedJuceInitialiser_GUI framework; // the processor starts timers, as in any host
    // Declared after the JUCE initialiser and so destroyed before it, while the framework its
    // timers need is still there.
    MorvelOneAudioProcessor processor{uniqueScratchFolder ("morvel-model-texts-test")};
    for (const auto& line : dataLines ("parameter-texts.tsv"))
    {
        const auto& spec = *findParamSpec (line[0].toRawUTF8());
        auto* parameter = processor.parameters.getParameter (spec.id);
        ASSERT_NE (parameter, nullptr) << spec.id;
        // The host knows the normalised value alone. The expected text is therefore made from that
        // value converted back, not from the number in the file, which the range may have snapped
        // or shifted by rounding.
        const auto normalised = parameter->convertTo0to1 (floatOf (line[1]));
        EXPECT_EQ (parameter->getText (normalised, 100),
                   formatParamValue (spec, parameter->convertFrom0to1 (normalised)))
            << spec.id << " " << line[1];
    }
    for (const auto& spec : paramSpecs())
        if (spec.kind == ParamKind::Choice)
        {
            // The list of choices belongs to AudioParameterChoice and not to the base class. The
            // cast gives null if the layout built another type for this row.
            const auto* choice =
                dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (spec.id));
            ASSERT_NE (choice, nullptr) << spec.id;
            EXPECT_EQ (choice->choices, spec.labels.toStringArray()) << spec.id;
        }
}
