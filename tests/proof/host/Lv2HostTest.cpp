// The built LV2 bundle as Debian's LV2 tools describe it and as the framework's LV2 hosting plays it.

#include "HostedPlugin.h"
#include "ReferenceRuns.h"

#include <gtest/gtest.h>

namespace
{
// Checks the bundle from two sides: child processes run the LV2 command-line tools and their text
// output is parsed, while the framework's hosting loads the plug-in, reads its parameters and
// renders phrases. The expected values come from runs outside the host, through describeInProcess
// and renderInProcess. The fixture holds the hosted plug-in and one in-process description for the
// whole suite, and the tests that host the plug-in create their own instances from it. In the
// state test a saved session goes back through describeInProcess, which then supplies the values
// to compare with.
const juce::String pluginUri = "https://morvel.audio/plugins/morvel-one";

/** Our build's LV2 folder first, then the system's, where the core LV2 vocabulary bundles live (lilv
    needs them to name plug-in classes). */
juce::String lv2Path()
{
    return juce::String (MORVEL_PROOF_LV2_FOLDER) + ":/usr/lib/x86_64-linux-gnu/lv2:/usr/lib/lv2";
}

// Returns the tool's standard output. If the process cannot be started, exitCode is -1 and the
// output is empty, so callers check the code before they trust the text.
juce::String runLv2Tool (const juce::StringArray& arguments, int& exitCode)
{
    // Running through env sets LV2_PATH for the child alone and leaves the test process's
    // environment as it was. Each argument is its own array element, so no shell quoting is
    // involved.
    juce::StringArray command{"/usr/bin/env", "LV2_PATH=" + lv2Path()};
    command.addArray (arguments);
    juce::ChildProcess child;
    if (!child.start (command, juce::ChildProcess::wantStdOut))
    {
        exitCode = -1;
        return {};
    }
    // The output is read to its end before the wait. The other way round, a tool that fills the
    // pipe would block while this process waits for it without a time limit.
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (-1);
    exitCode = (int) child.getExitCode();
    return output;
}

/** The value after "Label:" on the first line that starts with it (leading white space ignored). */
juce::String fieldOf (const juce::StringArray& lines, const juce::String& label)
{
    // The colon belongs to the match, so "Author" does not pick up "Author Homepage:". The value
    // starts after the first colon only, so a homepage keeps the colon inside its "https:".
    for (const auto& line : lines)
        if (line.trimStart().startsWith (label + ":"))
            return line.fromFirstOccurrenceOf (":", false, false).trim();
    return {};
}

// Google Test calls the static set-up once for each suite that uses this fixture, so the
// description process runs once per suite and not once per test.
class Lv2Host : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        plugin = std::make_unique<HostedPlugin> (HostedPlugin::lv2 (MORVEL_PROOF_LV2_FOLDER, pluginUri));
        inProcess = std::make_unique<InProcessDescription> (describeInProcess());
    }
    static void TearDownTestSuite()
    {
        plugin.reset();
        inProcess.reset();
    }
    // A failed assertion here skips the test body. Whether the hosting found the plug-in is left
    // to the tests that create instances, since the tool tests don't need it.
    void SetUp() override { ASSERT_TRUE (inProcess->ok) << inProcess->error; }

    // Both are null outside a suite's run. Tests share them, so they should treat them as
    // read-only.
    static std::unique_ptr<HostedPlugin> plugin;
    static std::unique_ptr<InProcessDescription> inProcess;
};

std::unique_ptr<HostedPlugin> Lv2Host::plugin;
std::unique_ptr<InProcessDescription> Lv2Host::inProcess;
} // namespace

TEST_F (Lv2Host, Lv2lsListsTheBundle)
{
    int exitCode = 0;
    const auto output = runLv2Tool ({"lv2ls"}, exitCode);
    ASSERT_EQ (exitCode, 0);
    // The comparison takes whole lines, so a longer URI that merely begins with this one does not
    // count.
    EXPECT_TRUE (juce::StringArray::fromLines (output).contains (pluginUri)) << output;
}

TEST_F (Lv2Host, Lv2infoDescribesAStereoInstrumentWithItsPrograms)
{
    int exitCode = 0;
    const auto lines = juce::StringArray::fromLines (runLv2Tool ({"lv2info", pluginUri}, exitCode));
    ASSERT_EQ (exitCode, 0);
    EXPECT_EQ (fieldOf (lines, "Name"), "morvel one");
    EXPECT_EQ (fieldOf (lines, "Class"), "Instrument Plugin");
    EXPECT_EQ (fieldOf (lines, "Author"), "Morvel Audio Ruzazidudev");
    EXPECT_EQ (fieldOf (lines, "Author Homepage"), "https://morvel.audio");

    // Ports: "Port N:" then indented "Type:" lines (one or two URIs each) and "Symbol:".
    int audioOutputs = 0, audioInputs = 0, atomInputs = 0;
    // Each port header starts an inner scan that gathers its type URIs up to the next header or
    // the end of the text.
    for (int i = 0; i < lines.size(); ++i)
    {
        if (!lines[i].trim().startsWith ("Port "))
            continue;
        juce::String types;
        // Designations, properties and the connectionOptional line also carry LV2 URIs but are not
        // port types, so they are kept out of the gathered text.
        for (int j = i + 1; j < lines.size() && !lines[j].trim().startsWith ("Port "); ++j)
            if (lines[j].contains ("http://lv2plug.in/ns/") && !lines[j].contains ("Designation") &&
                !lines[j].contains ("Properties") &&
                !lines[j].trim().startsWith ("http://lv2plug.in/ns/lv2core#connectionOptional"))
                types << lines[j] << " ";
        // A port has a kind and a direction on separate lines. Joined in one string they can be
        // tested in either order: "#AudioPort" with "#OutputPort" counts as one audio output.
        const bool audio = types.contains ("#AudioPort"), atom = types.contains ("#AtomPort");
        const bool input = types.contains ("#InputPort"), output = types.contains ("#OutputPort");
        audioOutputs += audio && output ? 1 : 0;
        audioInputs += audio && input ? 1 : 0;
        atomInputs += atom && input ? 1 : 0;
    }
    EXPECT_EQ (audioOutputs, 2);
    EXPECT_EQ (audioInputs, 0);
    EXPECT_EQ (atomInputs, 1);

    // The factory programs are listed as the bundle's presets, by name; the user slots are not.
    juce::StringArray presets;
    // True while the loop is inside the preset section. The first line that does not look like a
    // preset name ends it.
    bool inPresets = false;
    for (const auto& line : lines)
    {
        if (line.trimStart().startsWith ("Presets:"))
        {
            inPresets = true;
            // A name may stand on the header line itself, so that text is taken as well as the
            // lines below.
            if (line.fromFirstOccurrenceOf (":", false, false).trim().isNotEmpty())
                presets.add (line.fromFirstOccurrenceOf (":", false, false).trim());
            continue;
        }
        // A name line starts with a tab, is not blank and has no colon. The colon test is what
        // separates names from the next labelled field, so preset names must not contain one.
        if (inPresets && line.startsWithChar ('\t') && line.trim().isNotEmpty() && !line.contains (":"))
            presets.add (line.trim());
        else if (inPresets)
            inPresets = false;
    }
    EXPECT_EQ (presets.size(), 100);
    auto expected = inProcess->programNames;
    // The second argument is a count, which JUCE cuts down to what is there. With 110 names, the
    // ten from index 100 on would go and the first 100 stay.
    expected.removeRange (100, expected.size());
    // Sorting both lists makes the comparison one of content, independent of the order in which
    // the tool prints presets.
    presets.sort (false);
    expected.sort (false);
    EXPECT_EQ (presets, expected);
}

TEST_F (Lv2Host, FrameworkHostingSeesAnInstrumentWithTheTableParameters)
{
    ASSERT_TRUE (plugin->found) << "no LV2 plug-in " << pluginUri << " in " << MORVEL_PROOF_LV2_FOLDER;
    EXPECT_EQ (plugin->description.name, "morvel one");
    EXPECT_EQ (plugin->description.manufacturerName, "Morvel Audio Ruzazidudev");
    EXPECT_TRUE (plugin->description.isInstrument);

    juce::String error;
    auto instance = plugin->create (48000.0, 256, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    const auto& parameters = instance->getParameters();
    // LV2 parameters carry no order of their own (the framework's hosting lists them by name).
    juce::StringArray names, expected;
    for (auto* parameter : parameters)
        names.add (parameter->getName (1024));
    for (const auto& row : expectedParameters)
        expected.add (row.name);
    for (const auto& name : expected)
        EXPECT_TRUE (names.contains (name)) << name;
    // Beside the table: the bypass that the framework makes of the bundle's "enabled" port.
    EXPECT_TRUE (names.contains ("Bypass"));
    // The loop above finds missing names only; the exact count of 69 also catches a parameter that
    // nobody expected.
    EXPECT_EQ (parameters.size(), 68 + 1) << names.joinIntoString (", ");
}

// Inherits the shared objects and the set-up check, but runs as a suite of its own, so they are
// built again for it.
class Lv2HostRender : public Lv2Host, public testing::WithParamInterface<int>
{
};

TEST_P (Lv2HostRender, PhraseIsNonSilentAndMatchesTheInProcessRender)
{
    ASSERT_TRUE (plugin->found);
    HostedRenderSettings settings;
    settings.blockSize = GetParam();
    const auto phrase = ProofPhrase::standard (true);

    juce::String error;
    auto instance = plugin->create (settings.sampleRate, settings.blockSize, error);
    ASSERT_NE (instance, nullptr) << error;
    const auto hosted = renderPhrase (*instance, phrase, settings);
    const auto reference = renderInProcess (phrase, settings, error);
    ASSERT_TRUE (error.isEmpty()) << error;
    // One sample of difference in length is accepted; anything more stops the test before the
    // samples are compared.
    ASSERT_LE (std::abs (reference.getNumSamples() - hosted.getNumSamples()), 1);

    // A firstOver of -1 means that no sample differs by more than the tolerance of 1.0e-6.
    const auto difference = compareBuffers (hosted, reference, 1.0e-6f);
    EXPECT_EQ (difference.firstOver, -1) << "largest difference " << difference.maxAbsolute;

    // Two silent buffers would match perfectly, so the peaks are checked too. The hosted render
    // has to exceed 0.001 of full scale, which is -60 dB.
    ASSERT_GT (peakOf (reference), 0.0f) << "the in-process render is silent";
    EXPECT_GT (peakOf (hosted), 1.0e-3f);
}

// 97 is prime, so its block boundaries fall at other places in the phrase than those of 256. The
// result must not depend on how the host cuts the time line.
INSTANTIATE_TEST_SUITE_P (BlockSizes, Lv2HostRender, testing::Values (256, 97));

namespace
{
/** The plug-in's own state blob inside the state a framework LV2 host saves (a Turtle document whose
    "StateString" property holds it in base 64), or an empty block. */
juce::MemoryBlock pluginBlobInsideLv2State (const juce::MemoryBlock& hostState)
{
    // Searches the text instead of parsing Turtle. Trimming all leading quotes handles both string
    // forms: from """abc""" the first cut leaves ""abc""", the trim abc""" and the last cut abc.
    const auto text = hostState.toString();
    const auto afterKey = text.fromFirstOccurrenceOf ("StateString", false, false);
    const auto quoted = afterKey.fromFirstOccurrenceOf ("\"", false, false).trimCharactersAtStart ("\"");
    juce::MemoryBlock blob;
    // This is MemoryBlock's own base 64 form, which puts the byte count and a dot before the data,
    // so a standard decoder would not read it.
    if (!blob.fromBase64Encoding (quoted.upToFirstOccurrenceOf ("\"", false, false)))
        return {};
    return blob;
}

/** What differs between the host's reading of every table parameter (found by name) and the values
    the plug-in holds, one line per parameter. The LV2 host normalises a value linearly over the range
    that the bundle's description gives. */
juce::String hostReadingDiffers (juce::AudioPluginInstance& instance, const juce::StringArray& names,
                                 const std::vector<InProcessValue>& expected)
{
    // The result is empty when everything agrees. The two lists run in parallel: names[row] must
    // belong to expected[row].
    juce::String problems;
    for (size_t row = 0; row < expected.size(); ++row)
    {
        const auto& value = expected[row];
        juce::AudioProcessorParameter* found = nullptr;
        for (auto* parameter : instance.getParameters())
            if (parameter->getName (1024) == names[(int) row])
                found = parameter;
        if (found == nullptr)
        {
            problems << value.id << ": no such parameter\n";
            continue;
        }
        // With a range of -12 to 12, a host value of 0.75 gives -12 + 0.75 * 24 = 6.
        const float plainRead = value.min + found->getValue() * (value.max - value.min);
        // The tolerance grows with the range but never falls below 0.0001: a range of 24 allows
        // 0.0024, a range of 0.5 still 0.0001.
        if (std::abs (plainRead - value.plain) > 1.0e-4f * std::max (1.0f, value.max - value.min))
            problems << value.id << ": host reads " << plainRead << ", plug-in holds " << value.plain << "\n";
    }
    return problems;
}

// Translates a program's name into the host's index, because the host's list need not follow the
// plug-in's numbering. Returns -1 if no program has the name.
int hostProgramNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (int i = 0; i < instance.getNumPrograms(); ++i)
        if (instance.getProgramName (i) == name)
            return i;
    return -1;
}
} // namespace

// A host that lists the plug-in's parameters reads what the plug-in plays: from the start, after a
// program chosen from the host's preset list and after a restored state.
TEST_F (Lv2Host, HostReadsWhatThePluginHoldsFreshAfterAProgramAndAfterARestore)
{
    ASSERT_TRUE (plugin->found);
    // The sizes are asserted first because the code below indexes these lists with fixed program
    // numbers.
    ASSERT_EQ (inProcess->values.size(), (size_t) 68);
    ASSERT_EQ (inProcess->programValues.size(), (size_t) 100);
    auto makeInstance = [this]
    {
        juce::String error;
        auto instance = plugin->create (48000.0, 256, error);
        // ASSERT_NE cannot be used in a lambda that returns a value, so a failure is only recorded
        // here and each caller asserts the pointer itself.
        EXPECT_NE (instance, nullptr) << error;
        if (instance != nullptr)
            instance->prepareToPlay (48000.0, 256);
        return instance;
    };
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    // Processes one block and then runs the message loop for 5 ms, so that changes carried by
    // either route can arrive before the parameters are read.
    auto settle = [&] (juce::AudioPluginInstance& instance)
    {
        instance.processBlock (block, midi);
        midi.clear();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    };
    const auto& names = inProcess->parameterNames;

    auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    settle (*instance);
    auto problems = hostReadingDiffers (*instance, names, inProcess->values);
    EXPECT_TRUE (problems.isEmpty()) << "a new instance:\n" << problems;

    constexpr int program = 14;
    const int hostProgram = hostProgramNamed (*instance, inProcess->programNames[program]);
    ASSERT_GE (hostProgram, 0) << inProcess->programNames[program];
    instance->setCurrentProgram (hostProgram);
    settle (*instance);
    problems = hostReadingDiffers (*instance, names, inProcess->programValues[program]);
    EXPECT_TRUE (problems.isEmpty()) << "program " << program << ":\n" << problems;

    // Edits through the host over the program, saved; restored into an instance on another program.
    // A switch is sent at one of its ends, as an LV2 host sends a toggle.
    for (const char* name : {"Cutoff", "Resonance", "Arp On", "Delay Mix"})
        for (auto* parameter : instance->getParameters())
            if (parameter->getName (1024) == name)
            {
                // The new value lies at least 0.4 from the old one, so an edit cannot coincide
                // with what the program set: 0.3 becomes 0.9 and 0.7 becomes 0.1.
                const bool low = parameter->getValue() < 0.5f;
                const bool toggle = juce::String (name) == "Arp On";
                parameter->setValueNotifyingHost (toggle ? (low ? 1.0f : 0.0f) : (low ? 0.9f : 0.1f));
            }
    settle (*instance);
    juce::MemoryBlock session;
    instance->getStateInformation (session);
    // The describing program takes the plug-in's own state, so the blob has to be lifted out of
    // the host's document first.
    const auto blob = pluginBlobInsideLv2State (session);
    ASSERT_FALSE (blob.isEmpty()) << session.toString();
    const auto restored = describeInProcess (blob);
    ASSERT_TRUE (restored.ok) << restored.error;

    auto other = makeInstance();
    ASSERT_NE (other, nullptr);
    // Starting from a different program means that a parameter the restore leaves alone can show
    // up as a difference.
    other->setCurrentProgram (hostProgramNamed (*other, inProcess->programNames[30]));
    settle (*other);
    other->setStateInformation (session.getData(), (int) session.getSize());
    settle (*other);
    problems = hostReadingDiffers (*other, names, restored.values);
    EXPECT_TRUE (problems.isEmpty()) << "after the restore:\n" << problems;
    // The instance that saved must still agree with its own session, so the blob is checked
    // against its source as well as its copy.
    problems = hostReadingDiffers (*instance, names, restored.values);
    EXPECT_TRUE (problems.isEmpty()) << "the instance that saved:\n" << problems;
}

TEST_F (Lv2Host, AnMpeFileRendersWhatTheRendererRendersWithMpe)
{
    ASSERT_TRUE (plugin->found);
    HostedRenderSettings settings;
    // This flag reaches the reference render as a command-line option. The hosted instance gets
    // the same mode through the edited state below, which must be set before the phrase is
    // rendered.
    settings.mpe = true;
    const auto phrase = ProofPhrase::mpe();
    juce::String error;
    auto instance = plugin->create (settings.sampleRate, settings.blockSize, error);
    ASSERT_NE (instance, nullptr) << error;
    juce::MemoryBlock hostState;
    instance->getStateInformation (hostState);
    const auto withMpe = withPluginStateEdited (
        hostState, true, [] (juce::XmlElement& state) { state.setAttribute ("mpe", 1); });
    ASSERT_FALSE (withMpe.isEmpty());
    instance->setStateInformation (withMpe.getData(), (int) withMpe.getSize());
    const auto hosted = renderPhrase (*instance, phrase, settings);

    const auto reference = renderInProcess (phrase, settings, error);
    ASSERT_TRUE (error.isEmpty()) << error;
    ASSERT_LE (std::abs (reference.getNumSamples() - hosted.getNumSamples()), 1);
    const auto difference = compareBuffers (hosted, reference, 1.0e-6f);
    EXPECT_EQ (difference.firstOver, -1) << "largest difference " << difference.maxAbsolute;
    // The hosted render lies within 1.0e-6 of this one if the comparison held, so this floor rules
    // out silence for both.
    ASSERT_GT (peakOf (reference), 1.0e-3f);
}
