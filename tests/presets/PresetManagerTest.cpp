/*
 * Selects programs and saves user slots through the processor's host-facing calls and its
 * presetManager, then compares parameters, pattern, names and the bank file with what the chosen
 * preset holds. Programs 0 to 99 are factory presets and 100 to 199 user slots, so slot n is
 * program 100 + n. The fixture hands each test a new processor on an empty bank folder, so a save
 * in one test cannot show up in another. The folder test at the end uses no processor: it changes
 * the process environment and has to put it back.
 */
#include "PresetTestSupport.h"
#include "presets/FactoryBank.h"
#include "presets/FactoryData.h"

#include <thread>

using namespace morvel;

namespace
{
using PresetManagerTest = ProcessorWithScratchBank;

// Walks the whole parameter list instead of the preset's own values, so a parameter the preset
// leaves out is held to its default and a value left over from an earlier program is noticed. The
// expected side goes through appliedValue, which allows for the limits and steps of the parameter.
void expectParametersMatch (MorvelOneAudioProcessor& processor, const Preset& preset, int program)
{
    for (const auto& spec : paramSpecs())
    {
        const auto found = preset.values.find (spec.id);
        const float stored = found != preset.values.end() ? found->second : spec.def;
        // The tolerance is relative above 1 and absolute below it: a stored 18000 may be off by
        // 1.8, a stored 0.25 by 0.0001.
        EXPECT_NEAR (parameterValue (processor, spec.id), appliedValue (processor, spec.id, stored),
                     1.0e-4f * std::max (1.0f, std::abs (stored)))
            << program << " " << spec.id;
    }
}
} // namespace

TEST_F (PresetManagerTest, NewInstanceStartsOnAcidLeadWithItsPattern)
{
    EXPECT_EQ (processor->getNumPrograms(), 200);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getProgramName (0), "ACID LEAD");
    EXPECT_EQ (processor->getProgramName (100), "USER 001");
    EXPECT_EQ (processor->getProgramName (199), "USER 100");
    // Name lookups limit the number to the ends of the list, so -7 reads program 0 and 500 reads
    // program 199.
    EXPECT_EQ (processor->getProgramName (-7), "ACID LEAD");
    EXPECT_EQ (processor->getProgramName (500), "USER 100");
    EXPECT_EQ (patternToString (processor->acidPattern), stockPattern0Text);
    EXPECT_NEAR (parameterValue (*processor, "master_vol"), 0.247f, 1.0e-6f);
    EXPECT_NEAR (parameterValue (*processor, "cutoff"), 450.0f, 1.0e-2f);
}

TEST_F (PresetManagerTest, EveryFactoryProgramAppliesItsValuesDefaultsAndPattern)
{
    const auto factory = buildFactoryBank();
    // The programs follow each other on one processor, so each starts from the values of the one
    // before; a program that did not reset what it leaves out would fail here.
    for (int program = 0; program < 100; ++program)
    {
        processor->setCurrentProgram (program);
        EXPECT_EQ (processor->getCurrentProgram(), program);
        EXPECT_EQ (processor->getProgramName (program), factory[(size_t) program].name);
        // The level is held to the loudness table here and to the built bank in the next check, so
        // the two sources have to agree.
        EXPECT_NEAR (parameterValue (*processor, "master_vol"), factoryLoudness[(size_t) program], 1.0e-6f);
        expectParametersMatch (*processor, factory[(size_t) program], program);
        EXPECT_EQ (processor->acidPattern.load(), factory[(size_t) program].pattern) << program;
    }
}

TEST_F (PresetManagerTest, OutOfRangeValueIsLimitedByTheParameter)
{
    processor->setCurrentProgram (76); // BELL PLUCK stores osc3_semi 28
    EXPECT_EQ (parameterValue (*processor, "osc3_semi"), 24.0f);
    // The preset still holds 28 after being selected: limiting happens on the way into the
    // parameter and does not alter the bank.
    EXPECT_EQ (processor->presetManager.getPreset (76).values.at ("osc3_semi"), 28.0f);
}

TEST_F (PresetManagerTest, EmptySlotResetsEveryParameterAndInstallsPatternZero)
{
    processor->setCurrentProgram (4);
    // Program 4 and these two edits move the sound away from the defaults, so the reset by the
    // empty slot has something to undo.
    setParameter (*processor, "vel_sens", 0.1f);
    setParameter (*processor, "filter_mode", 3.0f);
    processor->setCurrentProgram (150);
    EXPECT_EQ (processor->getCurrentProgram(), 150);
    // An empty slot holds no values, so selecting it must bring each parameter to its default
    // instead of leaving the previous sound in place.
    for (const auto& spec : paramSpecs())
        EXPECT_NEAR (parameterValue (*processor, spec.id), appliedValue (*processor, spec.id, spec.def),
                     1.0e-4f * std::max (1.0f, std::abs (spec.def)))
            << spec.id;
    EXPECT_EQ (patternToString (processor->acidPattern), stockPattern0Text);
}

TEST_F (PresetManagerTest, ProgramNumbersAreLimited)
{
    const std::vector<std::pair<int, int>> cases{{-5, 0},    {-1, 0},    {0, 0},    {99, 99},
                                                 {100, 100}, {199, 199}, {250, 199}};
    for (const auto& [requested, current] : cases)
    {
        // Starting from 57 tells limiting from ignoring: a request that was dropped would leave
        // 57, which is not among the expected results.
        processor->setCurrentProgram (57);
        processor->setCurrentProgram (requested);
        EXPECT_EQ (processor->getCurrentProgram(), current) << requested;
    }
    processor->setCurrentProgram (-5);
    EXPECT_NEAR (parameterValue (*processor, "master_vol"), 0.247f, 1.0e-6f); // program 0 applied
}

TEST_F (PresetManagerTest, PreviousAndNextWrapAroundTheProgramList)
{
    auto& manager = processor->presetManager;
    // Adding 199 modulo 200 is one step back without a negative operand: 0 gives 199, and 100
    // gives 299 % 200 = 99.
    const auto previous = [&] { manager.selectProgram ((manager.getCurrentIndex() + 199) % 200); };
    const auto next = [&] { manager.selectProgram ((manager.getCurrentIndex() + 1) % 200); };

    manager.selectProgram (0);
    previous();
    EXPECT_EQ (manager.getCurrentIndex(), 199);
    next();
    EXPECT_EQ (manager.getCurrentIndex(), 0);
    next();
    EXPECT_EQ (manager.getCurrentIndex(), 1);
    manager.selectProgram (100);
    previous();
    EXPECT_EQ (manager.getCurrentIndex(), 99);
}

TEST_F (PresetManagerTest, SelectingTheCurrentProgramDiscardsEdits)
{
    processor->setCurrentProgram (30);
    setParameter (*processor, "cutoff", 100.0f);
    // The pattern is edited as well as a parameter, so selecting the same number again must reload
    // both and may not return early because the index is unchanged.
    processor->acidPattern.stepFlags[3].store (7);
    processor->setCurrentProgram (30);
    EXPECT_NEAR (parameterValue (*processor, "cutoff"), 3200.0f, 0.05f);
    EXPECT_EQ (patternToString (processor->acidPattern), stockPattern5Text);
}

TEST_F (PresetManagerTest, SaveToUserSlotNamesAndPlacesThePreset)
{
    const juce::String accented = juce::String::fromUTF8 ("\xc3\xa9"); // e acute, two bytes in UTF-8
    // Twenty-five two-byte characters exceed the 22-character limit and show whether the cut
    // counts characters or bytes.
    juce::String longAccented;
    for (int i = 0; i < 25; ++i)
        longAccented += accented;

    // Both slot numbers count from 0 within the user bank; savedSlot is where the preset should
    // land after limiting.
    struct Case
    {
        int slot;
        juce::String requested;
        int savedSlot;
        juce::String name;
    };
    // Names are trimmed, put in upper case and cut to 22 characters, so the 30-character entry
    // ends at V. A name that is blank after trimming becomes the placeholder, which counts from 1:
    // slot 6 gives USER 007. Slots outside 0 to 99 go to the nearest end.
    const std::vector<Case> cases{
        {6, "   ", 6, "USER 007"},
        {0, " my bass ", 0, "MY BASS"},
        {5, "abcdefghijklmnopqrstuvwxyz0123", 5, "ABCDEFGHIJKLMNOPQRSTUV"},
        {-3, "low", 0, "LOW"},
        {140, "high", 99, "HIGH"},
        {99, "", 99, "USER 100"},
        {8, longAccented, 8, longAccented.toUpperCase().substring (0, 22)},
    };
    for (const auto& c : cases)
    {
        processor->presetManager.saveToUserSlot (c.slot, c.requested);
        // Saving also makes the slot the current program.
        EXPECT_EQ (processor->getCurrentProgram(), 100 + c.savedSlot) << c.requested;
        const auto saved = processor->presetManager.getPreset (100 + c.savedSlot);
        EXPECT_EQ (saved.name, c.name) << c.requested;
        EXPECT_EQ (saved.name.length(), std::min (22, c.name.length()));
        EXPECT_EQ (saved.category, "USER");
    }
    // Program 108 is slot 8 with the accented name: 22 characters of two bytes each make 44, so no
    // character was split.
    EXPECT_EQ (processor->getProgramName (108).getNumBytesAsUTF8(), 44u);
}

TEST_F (PresetManagerTest, SavedSlotHoldsTheCurrentSoundAndIsWritten)
{
    processor->setCurrentProgram (20);
    setParameter (*processor, "cutoff", 1234.5f);
    setParameter (*processor, "osc2_semi", -7.0f);
    processor->acidPattern.stepSemis[2].store (-11);
    // Taken before saving and compared three times: with the slot, with the live pattern after the
    // save, and with the live pattern after the slot is selected again.
    const auto pattern = processor->acidPattern.load();

    processor->presetManager.saveToUserSlot (41, "deep one");
    const auto saved = processor->presetManager.getPreset (141);
    // A save stores a value for each parameter, defaults included, so the slot does not depend on
    // defaults when it is selected later.
    EXPECT_EQ (saved.values.size(), paramSpecs().size());
    for (const auto& spec : paramSpecs())
        EXPECT_EQ (saved.values.at (spec.id), parameterValue (*processor, spec.id)) << spec.id;
    EXPECT_EQ (saved.values.at ("osc2_semi"), -7.0f);
    EXPECT_EQ (saved.pattern, pattern);

    // The sound is not applied again, and a later edit does not reach the slot.
    EXPECT_EQ (processor->acidPattern.load(), pattern);
    setParameter (*processor, "cutoff", 300.0f);
    EXPECT_NEAR (processor->presetManager.getPreset (141).values.at ("cutoff"), 1234.5f, 0.05f);

    const auto xml = juce::parseXML (scratch.bankFile());
    ASSERT_NE (xml, nullptr);
    // One save gives one element, because slots without values are not written.
    ASSERT_EQ (xml->getNumChildElements(), 1);
    // The file holds the slot number 41, not the program number 141.
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("slot"), "41");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("name"), "DEEP ONE");

    // Selecting the slot again brings the captured sound back.
    processor->setCurrentProgram (3);
    // Program 3 in between replaces the live sound; without it the checks below would pass even if
    // selecting the slot did nothing.
    processor->setCurrentProgram (141);
    EXPECT_NEAR (parameterValue (*processor, "cutoff"), 1234.5f, 0.05f);
    EXPECT_EQ (processor->acidPattern.load(), pattern);
}

TEST_F (PresetManagerTest, ChangeProgramNameLeavesNamesAlone)
{
    // Both a factory program and a user slot are tried, since a host may call this for either;
    // names change through saving instead.
    processor->changeProgramName (0, "RENAMED");
    processor->changeProgramName (120, "RENAMED");
    EXPECT_EQ (processor->getProgramName (0), "ACID LEAD");
    EXPECT_EQ (processor->getProgramName (120), "USER 021");
}

TEST_F (PresetManagerTest, NamesReadDuringSavesAreAlwaysWhole)
{
    // Run under the thread sanitizer this also shows that readers and saveToUserSlot never race.
    std::atomic<bool> done{false};
    // The reader thread just counts mismatches, and the test thread checks the total after the
    // join.
    std::atomic<int> torn{0};
    std::thread reader (
        [&]
        {
            while (!done.load())
            {
                const auto name = processor->presetManager.programName (110);
                // Three whole names are possible: the placeholder until the first save is done,
                // then either of the two saved names. Slot 10 is program 110, hence USER 011.
                if (name != "USER 011" && name != "FIRST NAME" && name != "SECOND NAME")
                    ++torn;
                (void) processor->presetManager.getPreset (110).values.size();
                (void) processor->getCurrentProgram();
            }
        });
    // The last round has i = 19, which is odd, so SECOND NAME is what must remain at the end.
    for (int i = 0; i < 20; ++i)
        processor->presetManager.saveToUserSlot (10, i % 2 == 0 ? "first name" : "second name");
    // Has to come before the join, as the reader loops until it sees this flag.
    done.store (true);
    reader.join();
    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (processor->getProgramName (110), "SECOND NAME");
}

TEST (PresetManagerFolder, TheConfigurationVariableChoosesTheBankFolder)
{
    const auto saved = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    // An empty saved value stands for a variable that was not set, so it is removed again instead
    // of being set to an empty text.
    const auto restore = [&]
    {
        if (saved.isEmpty())
            unsetenv ("XDG_CONFIG_HOME");
        else
            setenv ("XDG_CONFIG_HOME", saved.toRawUTF8(), 1);
    };

    setenv ("XDG_CONFIG_HOME", "/tmp/morvel-config-home", 1);
    EXPECT_EQ (PresetManager::defaultBankFolder().getFullPathName(),
               "/tmp/morvel-config-home/MorvelAudio/morvel_one");

    // A relative value is not a folder the user chose: the framework's per-user folder is used.
    setenv ("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ (PresetManager::defaultBankFolder(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                   .getChildFile ("MorvelAudio/morvel_one"));
    // The checks above are EXPECTs, which carry on after a failure, so this line is reached and
    // later tests see the original environment.
    restore();
}
