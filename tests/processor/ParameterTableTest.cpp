/*
 * Holds the parameter table to its contract with the three things built from it: the host's
 * parameters, the text shown for a value, and the EngineParams snapshot the engine reads. The row
 * order is the host's order and a row's ID is also the name of its engine field, so the tests walk
 * the table and the field list against each other in both directions. Raw values pass from a row
 * through a per-field conversion into the snapshot, and the different ways of filling it must
 * agree. Altered copies of the table show that mismatches are reported by name.
 */
#include "../support/EngineFieldChecks.h"
#include "../support/UniqueScratchFolder.h"
#include "params/EngineParamsFromTable.h"
#include "params/ParamSpecs.h"
#include "params/ValueText.h"
#include "processor/MorvelOneAudioProcessor.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

using namespace morvel;

TEST (ParameterTable, SixtyEightUniqueRowsInHostOrder)
{
    const auto& specs = paramSpecs();
    // An assertion rather than an expectation, because the landmarks below index up to row 67 and
    // a shorter table would be read past its end.
    ASSERT_EQ (specs.size(), 68u);
    std::set<std::string> ids;
    for (const auto& spec : specs)
        ids.insert (spec.id);
    EXPECT_EQ (ids.size(), 68u);

    // Spot checks of the row order. The first column is the row index written as text, which atoi
    // turns back into a number, so inserting a row before cutoff would move it off 18 and fail
    // here.
    const char* const landmarks[][2] = {{"0", "osc1_wave"},  {"18", "cutoff"},      {"23", "filter_mode"},
                                        {"42", "arp_on"},    {"51", "arp_pattern"}, {"60", "fx_dly_sync"},
                                        {"67", "master_vol"}};
    for (const auto& landmark : landmarks)
        EXPECT_STREQ (specs[(size_t) std::atoi (landmark[0])].id, landmark[1]);
}

TEST (ParameterTable, ConcurrentFirstUseSeesOneTable)
{
    // Each thread writes only its own slot and the joins come before the reads, so the test itself
    // needs no lock. Equal addresses mean the callers share one table, which matters because rows
    // are passed around by pointer and index.
    const std::vector<ParamSpec>* seen[4]{};
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back ([&slot] { slot = &paramSpecs(); });
    for (auto& thread : threads)
        thread.join();
    for (auto* table : seen)
        EXPECT_EQ (table, seen[0]);
}

TEST (ParameterLayout, BuildsFrameworkParametersFromTheTable)
{
    juce::ScopedJuceInitialiser_GUI framework; // the processor starts timers, as in any host
    MorvelOneAudioProcessor processor{uniqueScratchFolder ("morvel-layout-test")};
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 68);
    for (int i = 0; i < 68; ++i)
    {
        const auto& spec = paramSpecs()[(size_t) i];
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        // Stops the test on a parameter of another type, since the lines below dereference the
        // result of the cast.
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->paramID, spec.id);
        EXPECT_EQ (withId->getName (100), spec.name);
        EXPECT_EQ (withId->getVersionHint(), 1);
        const auto& range = processor.parameters.getParameterRange (spec.id);
        // JUCE gives the default as a position from 0 to 1, so it goes back through the range
        // before it is compared with the table's real value; a wrong skew or limit shows up here
        // too.
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (withId->getDefaultValue()), spec.def) << spec.id;
    }

    // Takes a real value such as 2200 Hz and converts it to the 0 to 1 position that getText
    // expects, so the text passes through the same range as in the host.
    auto text = [&] (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        return parameter->getText (processor.parameters.getParameterRange (id).convertTo0to1 (value), 100);
    };
    EXPECT_EQ (text ("osc3_wave", 1), "SQR");
    EXPECT_EQ (text ("lfo2_shape", 4), "S&H");
    EXPECT_EQ (text ("arp_rate", 4), "1/16T");
    EXPECT_EQ (text ("fx_dly_sync", 2), "1/8D");
    EXPECT_EQ (text ("cutoff", 2200.0f), "2.20 kHz");
    EXPECT_EQ (text ("osc2_semi", -12.0f), "-12 st");
    EXPECT_EQ (text ("arp_oct", 3.0f), "3");

    // Skew law: the middle of the control.
    EXPECT_NEAR (processor.parameters.getParameterRange ("cutoff").convertFrom0to1 (0.5f), 1808.0f, 1.0f);
    EXPECT_NEAR (processor.parameters.getParameterRange ("lfo1_rate").convertFrom0to1 (0.5f), 5.34f, 0.01f);
    EXPECT_NEAR (processor.parameters.getParameterRange ("fx_dly_time").convertFrom0to1 (0.5f), 0.39f,
                 0.005f);

    // A switch's default is 0 or 1 on the host's scale, so 0.5 separates off from on.
    for (const char* id : {"mono", "arp_on", "arp_latch", "arp_pattern", "fx_od_on", "fx_rev_on"})
        EXPECT_LT (processor.parameters.getParameter (id)->getDefaultValue(), 0.5f) << id;
    EXPECT_GT (processor.parameters.getParameter ("arp_sync")->getDefaultValue(), 0.5f);
}

TEST (ValueToText, EveryRule)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    // The unit is chosen from the raw value before rounding: 0.9996 s is still below one second,
    // so it reads "1000 ms" and not "1.00 s". Times in ms are rounded, 0.0005 s to "1 ms", while
    // frequencies in whole Hz are cut off, 999.9 to "999 Hz". Signed percentages take their sign
    // after rounding, so -0.004 becomes "0 %" and not "-0 %".
    const Case cases[] = {
        {"cutoff", 999.9f, "999 Hz"},    {"cutoff", 1000.0f, "1.00 kHz"},   {"cutoff", 18000.0f, "18.00 kHz"},
        {"cutoff", 25.0f, "25 Hz"},      {"lfo1_rate", 4.0f, "4.00 Hz"},    {"lfo2_rate", 0.05f, "0.05 Hz"},
        {"f_attack", 0.0005f, "1 ms"},   {"f_attack", 0.9994f, "999 ms"},   {"f_attack", 0.9996f, "1000 ms"},
        {"f_attack", 1.0f, "1.00 s"},    {"a_release", 5.0f, "5.00 s"},     {"f_decay", 0.35f, "350 ms"},
        {"fx_dly_time", 1.2f, "1.20 s"}, {"fx_dly_time", 0.33f, "330 ms"},  {"f_sustain", 0.2f, "20 %"},
        {"a_sustain", 0.8f, "80 %"},     {"osc2_semi", 12.0f, "+12 st"},    {"osc3_semi", 0.0f, "0 st"},
        {"osc2_semi", -7.0f, "-7 st"},   {"osc1_oct", -1.0f, "-1 oct"},     {"osc1_oct", 2.0f, "+2 oct"},
        {"osc1_oct", 0.0f, "0 oct"},     {"osc2_fine", 7.0f, "+7.0 ct"},    {"osc2_fine", 0.0f, "0.0 ct"},
        {"osc3_fine", -5.0f, "-5.0 ct"}, {"osc2_fine", -50.0f, "-50.0 ct"}, {"arp_bpm", 128.0f, "128.0 bpm"},
        {"arp_oct", 3.0f, "3"},          {"env_amt", 0.4f, "+40 %"},        {"env_amt", -0.004f, "0 %"},
        {"env_amt", 0.006f, "+1 %"},     {"env_amt", -1.0f, "-100 %"},      {"resonance", 0.55f, "55 %"},
        {"master_vol", 0.7f, "70 %"},    {"pulse_width", 0.05f, "5 %"},     {"glide", 0.0f, "0 %"},
    };
    for (const auto& c : cases)
    {
        const auto* spec = findParamSpec (c.id);
        // An ID missing from the table ends the test here, before the null pointer would be
        // dereferenced.
        ASSERT_NE (spec, nullptr) << c.id;
        EXPECT_EQ (formatParamValue (*spec, c.value), juce::String (c.text)) << c.id << " " << c.value;
    }
}

TEST (ValueToText, FormatSignedRoundsHalvesAwayFromZero)
{
    // The sign follows the rounded number: -0.49 rounds to zero and has no minus, while -0.5 goes
    // out to -1 and 0.5 to +1. Zero itself carries no sign.
    const std::pair<float, const char*> cases[] = {{0.0f, "0"},   {0.4f, "0"},    {0.5f, "+1"}, {-0.5f, "-1"},
                                                   {-0.49f, "0"}, {12.0f, "+12"}, {-7.2f, "-7"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ (formatSigned (value), juce::String (text)) << value;
}

TEST (EngineSnapshot, ConvertsEachKindOfRawValue)
{
    // Feeds values that expose the conversion for each kind of field: 6.6 must round up to 7
    // rather than be cut to 6, 2.6 must become mode 3, and 0.51 and 0.5 lie on either side of the
    // switch threshold. Cutoff is continuous and must arrive unchanged.
    const auto raw = [] (const char* id) -> float
    {
        const std::string name{id};
        if (name == "osc1_oct")
            return -1.0f;
        if (name == "osc2_semi")
            return -12.0f;
        if (name == "osc3_semi")
            return 6.6f;
        if (name == "filter_mode")
            return 2.6f;
        if (name == "mono")
            return 0.51f;
        if (name == "arp_on")
            return 0.5f;
        if (name == "cutoff")
            return 1234.5f;
        return 0.0f;
    };
    EngineParams params;
    fillEngineParams (params, raw);
    EXPECT_EQ (params.osc1_oct, -1.0f);
    EXPECT_EQ (params.osc2_semi, -12.0f);
    EXPECT_EQ (params.osc3_semi, 7.0f) << "semitones arrive as whole numbers kept in a float";
    EXPECT_EQ (params.filter_mode, 3);
    EXPECT_TRUE (params.mono);
    EXPECT_FALSE (params.arp_on) << "a switch is on only above 0.5";
    EXPECT_EQ (params.cutoff, 1234.5f);
}

TEST (EngineSnapshot, DefaultPatchMatchesTheTable)
{
    // Choices arrive as indexes, so osc3_wave 1 is the value the host shows as "SQR". The exact
    // float comparisons hold because the defaults must come through unrounded.
    const auto params = defaultEngineParams();
    EXPECT_EQ (params.osc3_wave, 1);
    EXPECT_EQ (params.lfo2_shape, 1);
    EXPECT_EQ (params.lfo2_dest, 1);
    EXPECT_EQ (params.arp_rate, 3);
    EXPECT_TRUE (params.arp_sync);
    EXPECT_FALSE (params.arp_on);
    EXPECT_EQ (params.cutoff, 2200.0f);
    EXPECT_EQ (params.osc3_semi, 12.0f);
    EXPECT_EQ (params.master_vol, 0.7f);
}

TEST (EngineSnapshot, EveryFieldHasARowAndEveryRowAField)
{
    std::set<std::string> fields;
// The field list is a macro that applies its argument to each field, so this collects the names as
// text without a second list to keep up to date.
#define MORVEL_COLLECT_FIELD(kind, name) fields.insert (#name);
    MORVEL_ENGINE_PARAM_FIELDS (MORVEL_COLLECT_FIELD)
#undef MORVEL_COLLECT_FIELD

    for (const auto& field : fields)
        EXPECT_NE (findParamSpec (field.c_str()), nullptr) << "engine field without a parameter: " << field;
    // The opposite direction: a row whose ID is not a field name would be a control that moves
    // nothing under that name.
    for (const auto& spec : paramSpecs())
        EXPECT_EQ (fields.count (spec.id), 1u) << "parameter without an engine field: " << spec.id;

    for (const auto& problem : engineFieldProblems (paramSpecs()))
        ADD_FAILURE() << problem;
}

TEST (EngineSnapshot, AFieldWithoutItsRowOrFedTwiceIsNamedNotCrashedOn)
{
    const auto& table = paramSpecs();
    // Copies the table without one row. The later rows move up by one, so an index taken from the
    // full table does not hold for those in the copy.
    const auto without = [&table] (const char* id)
    {
        std::vector<ParamSpec> rows;
        for (const auto& spec : table)
            if (std::string (spec.id) != id)
                rows.push_back (spec);
        return rows;
    };
    const auto contains = [] (const std::vector<std::string>& problems, const std::string& text)
    { return std::find (problems.begin(), problems.end(), text) != problems.end(); };

    const auto noCutoff = without ("cutoff");
    // A field without a row gets -1, which callers must check before using it as an index.
    EXPECT_EQ (rowsOfEngineFields (noCutoff)[(size_t) EngineField::cutoff], -1);
    EXPECT_TRUE (contains (engineFieldProblems (noCutoff), "engine field 'cutoff' has no parameter"));

    // One edit causes several problems at once. Row 0 is osc1_wave and now points at cutoff, so
    // cutoff has two sources and osc1_wave has none; resonance has none because its row was left
    // out.
    auto cutoffTwice = without ("resonance");
    cutoffTwice[0].field = EngineField::cutoff;
    const auto problems = engineFieldProblems (cutoffTwice);
    EXPECT_TRUE (contains (problems, "engine field 'cutoff' is fed by more than one parameter"));
    EXPECT_TRUE (contains (problems, "parameter 'osc1_wave' feeds engine field 'cutoff'"));
    EXPECT_TRUE (contains (problems, "engine field 'osc1_wave' has no parameter"));
    EXPECT_TRUE (contains (problems, "engine field 'resonance' has no parameter"));

    auto outside = table;
    // engineFieldCount is one past the last valid field. Used as an index it would run over the
    // end of the result, so the row must be skipped and its field, pulse_width, left at -1.
    outside[3].field = (EngineField) engineFieldCount;
    EXPECT_TRUE (contains (engineFieldProblems (outside), "parameter 'pulse_width' has no engine field"));
    EXPECT_EQ (rowsOfEngineFields (outside)[(size_t) EngineField::pulse_width], -1);

    // Every field the real table feeds points at the row with its name.
    const auto rows = rowsOfEngineFields (table);
    for (size_t field = 0; field < engineFieldCount; ++field)
    {
        ASSERT_GE (rows[field], 0);
        EXPECT_STREQ (table[(size_t) rows[field]].id, engineFieldName ((EngineField) field));
    }
}

TEST (EngineSnapshot, EachRowsSetterWritesItsFieldAsTheSnapshotDoes)
{
    // One row at a time gets the raw value and the others get 0. The comparison covers the whole
    // struct, so it also catches a setter that writes a neighbouring field, and it relies on a
    // fresh EngineParams being equal to one filled with zeros. The three values test rounding, a
    // negative number and the switch threshold.
    for (const auto& spec : paramSpecs())
        for (const float raw : {2.6f, -1.4f, 0.51f})
        {
            SCOPED_TRACE (std::string (spec.id) + " " + std::to_string (raw));
            EngineParams set, filled;
            engineFieldSetter (spec.field) (set, raw);
            fillEngineParams (filled,
                              [&] (const char* id) { return std::string (id) == spec.id ? raw : 0.0f; });
#define MORVEL_EXPECT_SAME_FIELD(kind, name) EXPECT_EQ (set.name, filled.name) << #name;
            MORVEL_ENGINE_PARAM_FIELDS (MORVEL_EXPECT_SAME_FIELD)
#undef MORVEL_EXPECT_SAME_FIELD
        }
}

TEST (EngineSnapshot, EveryWayOfFillingReadsEachFieldFromTheRowOfItsName)
{
    // A value of its own for each row, away from the roundings (whole numbers plus 0.3, switches on).
    const auto rawOfRow = [] (size_t row) { return (float) row + 0.3f; };
    // Rows one apart differ by 1, so a field read from a neighbouring row differs even after
    // rounding: cutoff gets 18.3 and the row after it 19.3.
    const auto& rows = paramSpecs();

    EngineParams byRow, byId, inOrder;
    fillEngineParamsFromRows (byRow, [&] (Param row) { return rawOfRow ((size_t) paramIndex (row)); });
    // findParamSpec returns a pointer into the same table, so subtracting the table's start gives
    // the row index.
    fillEngineParams (byId, [&] (const char* id)
                      { return rawOfRow ((size_t) (findParamSpec (id) - rows.data())); });
    // The processor's block: the rows resolved once, then read in field order.
    const auto rowOfField = rowsOfEngineFields (rows);
    // Counts the reads, since the callback is not told which field it serves. The result is right
    // only if fillEngineParamsInOrder reads once per field, in the order of EngineField.
    size_t field = 0;
    fillEngineParamsInOrder (inOrder, [&] { return rawOfRow ((size_t) rowOfField[field++]); });

#define MORVEL_EXPECT_FIELD_FROM_ITS_ROW(kind, name)                                                         \
    EXPECT_EQ (byRow.name, byId.name) << #name;                                                              \
    EXPECT_EQ (byRow.name, inOrder.name) << #name;
    MORVEL_ENGINE_PARAM_FIELDS (MORVEL_EXPECT_FIELD_FROM_ITS_ROW)
#undef MORVEL_EXPECT_FIELD_FROM_ITS_ROW

    // The enumerators are the rows' IDs in host order.
    EXPECT_STREQ (paramSpec (Param::osc1_wave).id, "osc1_wave");
    EXPECT_EQ (paramIndex (Param::cutoff), 18);
    EXPECT_EQ (paramIndex (Param::master_vol), 67);
    EXPECT_EQ (paramCount, rows.size());
    // Compares addresses, so the enumerator must lead to the table's own row and not to an equal
    // copy.
    for (size_t row = 0; row < rows.size(); ++row)
        EXPECT_EQ (&paramSpec ((Param) row), &rows[row]);
}
