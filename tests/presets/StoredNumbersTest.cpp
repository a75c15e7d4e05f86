// Numbers in stored text (a state's attributes and parameter values, the user bank's slots and values) are
// read by one strict reader: a text is taken only when the whole of it is the number, and the same text
// gives the same result in a state and in the bank. Refused texts give the default (a program number, an
// option, a parameter value) or refuse their entry (a bank slot).

#include "PresetTestSupport.h"
#include "params/TextNumbers.h"

#include <climits>

using namespace morvel;

namespace
{
using StoredNumbersTest = ProcessorWithScratchBank;

juce::MemoryBlock stateBlob (const juce::String& xml)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) xml.getNumBytesAsUTF8() + 1);
    out << xml;
    out.writeByte (0);
    return out.getMemoryBlock();
}

struct Row
{
    const char* text;
    std::optional<int> whole;
    std::optional<float> real;
    std::optional<bool> flag;
};

const std::vector<Row> rows{
    {"1", 1, 1.0f, true},
    {"0", 0, 0.0f, false},
    {"120", 120, 120.0f, {}},
    {"250", 250, 250.0f, {}},
    {"-7", -7, -7.0f, {}},
    {"+12", 12, 12.0f, {}},
    {"007", 7, 7.0f, {}},
    {"99999999999", INT_MAX, 99999999999.0f, {}}, // saturates, then is limited or refused by its range
    {"1e2", {}, 100.0f, {}},
    {"7.9", {}, 7.9f, {}},
    {"450.0", {}, 450.0f, {}},
    {"0.2199999988079071", {}, 0.22f, {}},
    {"1e-06", {}, 1.0e-6f, {}}, // the framework writes small values so
    {" 12", {}, 12.0f, {}},     // the framework's reader allows leading white space in a real
    {"5abc", {}, {}, {}},
    {"1abc", {}, {}, {}},
    {"0.25s", {}, {}, {}},
    {"nan", {}, {}, {}},
    {"inf", {}, {}, {}},
    {"-inf", {}, {}, {}},
    {"1e39", {}, {}, {}}, // beyond a float
    {"", {}, {}, {}},
    {"-", {}, {}, {}},
    {".", {}, {}, {}},
    {"true", {}, {}, {}},
    {"0x10", {}, {}, {}},
};
} // namespace

TEST_F (StoredNumbersTest, EveryTextGetsTheSameDecisionInAStateAndInTheBank)
{
    const float defaultCutoff = appliedValue (*processor, "cutoff", findParamSpec ("cutoff")->def);
    for (const auto& row : rows)
    {
        const juce::String text (row.text);
        SCOPED_TRACE ("\"" + text.toStdString() + "\"");
        EXPECT_EQ (strictWholeNumber (text), row.whole);
        EXPECT_EQ (strictFiniteFloat (text), row.real);
        EXPECT_EQ (strictOnOff (text), row.flag);

        const float cutoff = row.real ? appliedValue (*processor, "cutoff", *row.real) : defaultCutoff;

        // Through a state: the program number, both options and a parameter value.
        auto state = freshInstance();
        state->setCurrentProgram (57);
        state->presetManager.setKeepPattern (true);
        state->midiProgramChange.setEnabled (true);
        const juce::String attributes =
            "presetIndex=\"" + text + "\" keepPattern=\"" + text + "\" midiProgramChange=\"" + text + "\"";
        const auto blob = stateBlob ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS " + attributes +
                                     "><PARAM id=\"cutoff\" value=\"" + text + "\"/></PARAMETERS>");
        state->setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (state->getCurrentProgram(), row.whole ? juce::jlimit (0, 199, *row.whole) : 0);
        EXPECT_EQ (state->presetManager.keepsPattern(), row.flag.value_or (false));
        EXPECT_EQ (state->midiProgramChange.isEnabled(), row.flag.value_or (false));
        const float fromState = parameterValue (*state, "cutoff");
        EXPECT_NEAR (fromState, cutoff, 1.0e-6f * std::max (1.0f, cutoff)); // each path rounds on its own

        // Through the bank: a slot number, and the same parameter value in another slot.
        scratch.writeBank (
            "<MorvelOneUserBank><Preset slot=\"" + text +
            "\" name=\"BY NUMBER\" p_glide=\"0.5\"/><Preset slot=\"60\" name=\"BY VALUE\" p_cutoff=\"" +
            text + "\"/></MorvelOneUserBank>");
        auto bank = freshInstance();
        const bool slotTaken = row.whole && *row.whole >= 0 && *row.whole < 100 && *row.whole != 60;
        for (int slot = 0; slot < 100; ++slot)
        {
            if (slot == 60)
                continue;
            EXPECT_EQ (bank->getProgramName (100 + slot) == "BY NUMBER", slotTaken && slot == *row.whole)
                << slot;
        }
        bank->setCurrentProgram (160);
        EXPECT_EQ (parameterValue (*bank, "cutoff"), fromState) << "the same in the bank as in a state";
        EXPECT_EQ (bank->presetManager.getPreset (160).values.count ("cutoff"), row.real ? 1u : 0u);
    }
}

TEST_F (StoredNumbersTest, WhatEarlierReleasesWroteStillReads)
{
    // The options as the writer has always written them, and a state of this release read back.
    processor->presetManager.setKeepPattern (true);
    processor->midiProgramChange.setEnabled (true);
    processor->setCurrentProgram (123);
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    const auto text =
        juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 9);
    EXPECT_TRUE (text.contains ("keepPattern=\"1\"")) << text;
    EXPECT_TRUE (text.contains ("midiProgramChange=\"1\""));
    EXPECT_TRUE (text.contains ("presetIndex=\"123\""));

    auto fresh = freshInstance();
    fresh->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (fresh->presetManager.keepsPattern());
    EXPECT_TRUE (fresh->midiProgramChange.isEnabled());
    EXPECT_EQ (fresh->getCurrentProgram(), 123);
    for (const auto& spec : paramSpecs())
        EXPECT_EQ (parameterValue (*fresh, spec.id), parameterValue (*processor, spec.id)) << spec.id;
}

TEST_F (StoredNumbersTest, LoadedNamesAreCutAtSixtyFourCharacters)
{
    const auto megabyte = juce::String::repeatedString ("N", 1 << 20);
    const auto sixtyFour = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\x89"), 64);
    scratch.writeBank ("<MorvelOneUserBank><Preset slot=\"0\" name=\"" + megabyte +
                       "\" p_glide=\"0.5\"/><Preset slot=\"1\" name=\"" + sixtyFour +
                       "X\" p_glide=\"0.5\"/>"
                       "<Preset slot=\"2\" name=\"lower case, longer than twenty-two\" "
                       "p_glide=\"0.5\"/></MorvelOneUserBank>");
    const auto fresh = freshInstance();
    EXPECT_EQ (fresh->getProgramName (100), megabyte.substring (0, 64));
    EXPECT_EQ (fresh->getProgramName (101), sixtyFour) << "characters, not bytes";
    EXPECT_EQ (fresh->getProgramName (102), "lower case, longer than twenty-two");
}

TEST (StoredNumbers, AnExponentTooLongForTheReaderIsRefusedNotOverflowed)
{
    const std::pair<const char*, std::optional<float>> cases[] = {
        {"4e9999999999", {}},         {"4e-9999999999", {}},  {"0e12345678901", {}},
        {"1e999999999", {}},          {"1e-999999999", 0.0f}, {"1e0000000000002", 100.0f},
        {"2.5E+000000000001", 25.0f}, {"-1.5e-1", -0.15f},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ (strictFiniteFloat (text), value) << text;
}
