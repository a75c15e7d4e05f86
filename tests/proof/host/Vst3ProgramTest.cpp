// Program changes and state restores through the framework's VST3 hosting of the built bundle, with the
// host running blocks on its message thread, on an audio thread, or on both in turn: a program change
// takes effect once and in order, edits after it stand, and what the host reads is what the plug-in holds.

#include "HostedBlocks.h"
#include "HostedPlugin.h"
#include "ReferenceRuns.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
constexpr int tableSize = 68;

std::map<juce::String, float> plainValuesIn (const juce::XmlElement& state)
{
    std::map<juce::String, float> values;
    for (auto* child : state.getChildIterator())
        if (child->hasAttribute ("id"))
            values[child->getStringAttribute ("id")] = (float) child->getDoubleAttribute ("value");
    return values;
}

bool closeEnough (float a, float b, float span)
{
    return std::abs (a - b) <= 1.0e-4f * std::max (1.0f, span);
}

class Vst3Programs : public testing::TestWithParam<HostThreading>
{
protected:
    static void SetUpTestSuite()
    {
        plugin = std::make_unique<HostedPlugin> (HostedPlugin::vst3 (MORVEL_PROOF_VST3_BUNDLE));
        inProcess = std::make_unique<InProcessDescription> (describeInProcess());
    }
    static void TearDownTestSuite()
    {
        plugin.reset();
        inProcess.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE (plugin->found) << "no VST3 plug-in in " << MORVEL_PROOF_VST3_BUNDLE;
        ASSERT_TRUE (inProcess->ok) << inProcess->error;
        ASSERT_EQ (inProcess->values.size(), (size_t) tableSize);
        ASSERT_EQ (inProcess->programValues.size(), (size_t) 100);
    }

    std::unique_ptr<juce::AudioPluginInstance> makeInstance()
    {
        juce::String error;
        auto instance = plugin->create (48000.0, 256, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static int rowOf (const juce::String& id)
    {
        for (size_t row = 0; row < inProcess->values.size(); ++row)
            if (inProcess->values[row].id == id)
                return (int) row;
        return -1;
    }

    /** What differs between the host's reading of every parameter and the values expected (the plug-in's
        own, in-process), one line per parameter; empty when they agree. */
    static juce::String hostReadingDiffers (juce::AudioPluginInstance& instance,
                                            const std::vector<InProcessValue>& expected)
    {
        juce::String problems;
        const auto& parameters = instance.getParameters();
        for (size_t row = 0; row < expected.size(); ++row)
        {
            const float read = parameters[(int) row]->getValue();
            if (!closeEnough (read, expected[row].normalised, 1.0f))
                problems << expected[row].id << ": host reads " << read << ", plug-in holds "
                         << expected[row].normalised << "\n";
        }
        return problems;
    }

    /** The same for the plug-in state the host saves now. */
    static juce::String savedStateDiffers (juce::AudioPluginInstance& instance,
                                           const std::vector<InProcessValue>& expected, int program)
    {
        juce::MemoryBlock saved;
        instance.getStateInformation (saved);
        const auto state = pluginStateInsideVst3Blob (saved);
        if (state == nullptr)
            return "no plug-in state inside the host's blob";
        juce::String problems;
        if (state->getIntAttribute ("presetIndex", -1) != program)
            problems << "presetIndex " << state->getIntAttribute ("presetIndex", -1) << "\n";
        const auto values = plainValuesIn (*state);
        for (const auto& value : expected)
        {
            const auto found = values.find (value.id);
            if (found == values.end())
                problems << value.id << ": missing\n";
            else if (!closeEnough (found->second, value.plain, value.max - value.min))
                problems << value.id << ": state holds " << found->second << ", expected " << value.plain
                         << "\n";
        }
        return problems;
    }

    /** The framework's VST3 host keeps its own copy of every value and takes a program's values only when
        the plug-in asks it to read them again, from the controller, which learns them from the
        processor's outputs: through the host's message queue when the blocks run on its message thread,
        and on a timer of the host's, in no fixed order with that request, when they run elsewhere. So
        only with blocks on the message thread does that host's copy follow a program change; the
        plug-in's state (what it plays) follows it everywhere, and the host's copy follows a restore. */
    bool hostCopyFollowsPrograms() const { return GetParam() == HostThreading::messageThread; }

    /** After a program change: until the host's copy holds the program where it follows programs, else
        a block and a pause. */
    void settleAfterProgram (HostedBlocks& blocks, juce::AudioPluginInstance& instance,
                             const std::vector<InProcessValue>& expected)
    {
        if (hostCopyFollowsPrograms())
            blocks.settleUntil ([&] { return hostReadingDiffers (instance, expected).isEmpty(); });
        else
        {
            blocks.settle();
            HostedBlocks::pause();
        }
    }

    static std::unique_ptr<HostedPlugin> plugin;
    static std::unique_ptr<InProcessDescription> inProcess;
};

std::unique_ptr<HostedPlugin> Vst3Programs::plugin;
std::unique_ptr<InProcessDescription> Vst3Programs::inProcess;
} // namespace

TEST_P (Vst3Programs, ProgramsInTurnEachReadBackWithTheirOwnValues)
{
    auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    HostedBlocks blocks (*instance, GetParam());
    blocks.settle();

    for (int program = 0; program < 100; ++program)
    {
        instance->setCurrentProgram (program);
        blocks.settle();
        const auto& expected = inProcess->programValues[(size_t) program];
        EXPECT_EQ (instance->getCurrentProgram(), program);
        // What the plug-in holds is there at once; the host may hear of it a little later.
        const auto stateProblems = savedStateDiffers (*instance, expected, program);
        EXPECT_TRUE (stateProblems.isEmpty()) << "program " << program << ":\n" << stateProblems;
        if (!hostCopyFollowsPrograms())
            continue;
        blocks.settleUntil ([&] { return hostReadingDiffers (*instance, expected).isEmpty(); });
        const auto hostProblems = hostReadingDiffers (*instance, expected);
        EXPECT_TRUE (hostProblems.isEmpty()) << "program " << program << ":\n" << hostProblems;
    }
}

TEST_P (Vst3Programs, EditsAfterAProgramChangeAreWhatTheStateHolds)
{
    auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    HostedBlocks blocks (*instance, GetParam());
    blocks.settle();

    constexpr int program = 14;
    instance->setCurrentProgram (program);
    auto expected = inProcess->programValues[(size_t) program];
    settleAfterProgram (blocks, *instance, expected);

    const char* edited[] = {"cutoff",    "resonance", "env_amt",  "f_decay",
                            "a_release", "lfo1_rate", "arp_gate", "fx_dly_mix"};
    std::vector<int> editedRows;
    for (const char* id : edited)
    {
        const int row = rowOf (id);
        ASSERT_GE (row, 0) << id;
        editedRows.push_back (row);
        auto& value = expected[(size_t) row];
        value.normalised = value.normalised < 0.5f ? 0.8f : 0.2f;
        instance->getParameters()[row]->setValueNotifyingHost (value.normalised);
        blocks.settle();
    }

    if (hostCopyFollowsPrograms())
    {
        const auto hostProblems = hostReadingDiffers (*instance, expected);
        EXPECT_TRUE (hostProblems.isEmpty()) << hostProblems;
    }

    // The plug-in's own reading of the saved state: the edits, over program 14's other values.
    juce::MemoryBlock saved;
    instance->getStateInformation (saved);
    const auto state = pluginStateInsideVst3Blob (saved);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getIntAttribute ("presetIndex", -1), program);
    const auto restored = describeInProcess (pluginBlobInsideVst3Blob (saved));
    ASSERT_TRUE (restored.ok) << restored.error;
    ASSERT_EQ (restored.values.size(), expected.size());
    for (size_t row = 0; row < expected.size(); ++row)
        EXPECT_TRUE (closeEnough (restored.values[row].normalised, expected[row].normalised, 1.0f))
            << expected[row].id << ": the saved state holds " << restored.values[row].normalised
            << ", the host set " << expected[row].normalised;
}

namespace
{
/** How a host loads a session: the plug-in's saved state and the program the host last selected (hosts
    re-select their last preset through the VST3 program parameter), in either order. */
struct LoadCase
{
    const char* name;
    bool programFirst;
    bool programTheStateNames; ///< else another program
    bool blocksBetween = true; ///< the host runs blocks between the two calls (Ardour does not)
};

const LoadCase loadCases[] = {
    {"state_then_its_own_program", false, true},
    {"its_own_program_then_state", true, true},
    {"other_program_then_state", true, false},
    {"state_then_other_program", false, false},
};
} // namespace

TEST_P (Vst3Programs, SessionLoadKeepsTheRestoredValuesWhateverTheOrder)
{
    constexpr int savedProgram = 5, otherProgram = 9;

    // The session: a program chosen from the host's list, then the cutoff and the arpeggiator changed.
    juce::MemoryBlock session;
    {
        auto source = makeInstance();
        ASSERT_NE (source, nullptr);
        HostedBlocks blocks (*source, GetParam());
        blocks.settle();
        source->setCurrentProgram (savedProgram);
        const auto& programValues = inProcess->programValues[(size_t) savedProgram];
        settleAfterProgram (blocks, *source, programValues);
        for (const char* id : {"cutoff", "arp_on"})
        {
            const int row = rowOf (id);
            ASSERT_GE (row, 0);
            source->getParameters()[row]->setValueNotifyingHost (
                programValues[(size_t) row].normalised < 0.5f ? 1.0f : 0.0f);
            blocks.settle();
        }
        source->getStateInformation (session);
    }
    const auto restored = describeInProcess (pluginBlobInsideVst3Blob (session));
    ASSERT_TRUE (restored.ok) << restored.error;
    ASSERT_EQ (restored.values.size(), (size_t) tableSize);
    ASSERT_FALSE (closeEnough (restored.values[(size_t) rowOf ("cutoff")].normalised,
                               inProcess->programValues[savedProgram][(size_t) rowOf ("cutoff")].normalised,
                               1.0f))
        << "the session must differ from its program";

    for (const auto& loadCase : loadCases)
    {
        SCOPED_TRACE (loadCase.name);
        auto instance = makeInstance();
        ASSERT_NE (instance, nullptr);
        HostedBlocks blocks (*instance, GetParam());
        blocks.settle();

        const int program = loadCase.programTheStateNames ? savedProgram : otherProgram;
        if (loadCase.programFirst)
        {
            // The framework's wrapper reports a change made on a thread other than its message thread
            // as the processor's outputs of the next block and ignores what it is told during a restore;
            // the plug-in tells every value again at the first block after the restore. (Without blocks
            // between the two calls, as Ardour loads, see the Ardour session check.)
            instance->setCurrentProgram (program);
            const auto& programValues = inProcess->programValues[(size_t) program];
            settleAfterProgram (blocks, *instance, programValues);
            instance->setStateInformation (session.getData(), (int) session.getSize());
        }
        else
        {
            instance->setStateInformation (session.getData(), (int) session.getSize());
            blocks.settle();
            instance->setCurrentProgram (program);
        }
        // Only a program chosen after the restore, and another than the one the state names, changes it.
        const bool programWins = !loadCase.programFirst && !loadCase.programTheStateNames;
        const auto& expected = programWins ? inProcess->programValues[(size_t) program] : restored.values;
        const int expectedProgram = programWins ? program : savedProgram;
        if (programWins)
            settleAfterProgram (blocks, *instance, expected);
        else
            blocks.settleUntil ([&] { return hostReadingDiffers (*instance, expected).isEmpty(); });
        EXPECT_EQ (instance->getCurrentProgram(), expectedProgram);
        if (!programWins || hostCopyFollowsPrograms())
        {
            const auto hostProblems = hostReadingDiffers (*instance, expected);
            EXPECT_TRUE (hostProblems.isEmpty()) << hostProblems;
        }
        const auto stateProblems = savedStateDiffers (*instance, expected, expectedProgram);
        EXPECT_TRUE (stateProblems.isEmpty()) << stateProblems;
    }
}

INSTANTIATE_TEST_SUITE_P (HostThreadings, Vst3Programs,
                          testing::Values (HostThreading::messageThread, HostThreading::audioThread,
                                           HostThreading::alternating),
                          [] (const testing::TestParamInfo<HostThreading>& threading)
                          { return nameOf (threading.param); });
