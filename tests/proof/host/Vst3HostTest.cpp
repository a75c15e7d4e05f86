// The built VST3 bundle loaded through the framework's VST3 hosting, as a host would see it.

#include "HostedPlugin.h"
#include "ReferenceRuns.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Loads the built VST3 bundle and checks what a host sees of it against fixed tables and against
// the same processor run in-process. The scanned plug-in and the in-process description are shared
// by a whole suite, while each test makes its own instance, so edits to one never reach another
// test. The render tests play one phrase through an instance and through the in-process renderer
// and compare the samples. The state tests save the host's blob, disturb or replace the state,
// restore it and read it back.
class Vst3Host : public testing::Test
{
protected:
    // Runs once per suite, since scanning the bundle and describing the processor need not be
    // repeated for each test. The parameterised suite inherits it and so fills both pointers again
    // for itself.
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

    // A fatal failure here makes GoogleTest skip the test body, so the tests can use both shared
    // objects without checking them again.
    void SetUp() override
    {
        ASSERT_TRUE (plugin->found) << "no VST3 plug-in in " << MORVEL_PROOF_VST3_BUNDLE;
        ASSERT_TRUE (inProcess->ok) << inProcess->error;
    }

    // The caller owns the instance. A failed creation is recorded with EXPECT, because ASSERT
    // needs a function returning void; the null still comes back, so callers assert on it before
    // using it.
    std::unique_ptr<juce::AudioPluginInstance> makeInstance (double rate = 48000.0, int block = 256)
    {
        juce::String error;
        auto instance = plugin->create (rate, block, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static std::unique_ptr<HostedPlugin> plugin;
    static std::unique_ptr<InProcessDescription> inProcess;
};

std::unique_ptr<HostedPlugin> Vst3Host::plugin;
std::unique_ptr<InProcessDescription> Vst3Host::inProcess;

bool factoryBankIsPlaceholder (const juce::StringArray& programNames)
{
    // One differing name among entries 1 to 99 is enough for false. An index past the end of a
    // StringArray reads as an empty string, so an empty list would count as a placeholder; the
    // caller checks the size of 200 first.
    for (int i = 1; i < 100; ++i)
        if (programNames[i] != programNames[0])
            return false;
    return true;
}
} // namespace

TEST_F (Vst3Host, IdentityIsAnInstrumentWithMidiInAndNoMidiOut)
{
    const auto& description = plugin->description;
    EXPECT_EQ (description.name, "morvel one");
    EXPECT_EQ (description.manufacturerName, "Morvel Audio Ruzazidudev");
    EXPECT_EQ (description.version, "1.0.6");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.category, "Instrument|Synth");
    EXPECT_EQ (description.numInputChannels, 0);
    EXPECT_EQ (description.numOutputChannels, 2);

    // The values above come from the scan alone; a live instance must agree on the name and answer
    // for its MIDI directions itself.
    auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "morvel one");
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
}

TEST_F (Vst3Host, ParametersAppearInTableOrderWithTheirTexts)
{
    auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    const auto& parameters = instance->getParameters();
    // Fatal, because the loop below indexes the first 68 entries directly.
    ASSERT_GE (parameters.size(), 68 + 2) << "the table's 68, the program and the bypass parameter";

    for (int i = 0; i < 68; ++i)
    {
        SCOPED_TRACE (testing::Message() << "parameter " << i);
        auto* parameter = parameters[i];
        const auto& expected = expectedParameters[i];
        EXPECT_EQ (parameter->getName (1024), juce::String (expected.name));
        // Texts are asked for by normalised value, so the default and both ends of the range are
        // checked without moving the parameter.
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 1024),
                   juce::String (expected.defaultText));
        EXPECT_EQ (parameter->getText (0.0f, 1024), juce::String (expected.minimumText));
        EXPECT_EQ (parameter->getText (1.0f, 1024), juce::String (expected.maximumText));
        // The current value is that of the program a new instance starts on, as in-process.
        EXPECT_EQ (parameter->getName (1024), inProcess->parameterNames[i]);
        EXPECT_EQ (parameter->getCurrentValueAsText(), inProcess->parameterTexts[i]);
        EXPECT_TRUE (parameter->isAutomatable());
    }

    // Beside the table: the framework's program and bypass parameters, and its MIDI-controller stand-ins
    // (how VST3 carries controllers), which are not automatable.
    int programs = 0, bypasses = 0, controllers = 0;
    // Each extra parameter must fall into exactly one group. Bypass is recognised by identity with
    // the instance's own bypass parameter, not by name, and a controller needs both the prefix and
    // not being automatable.
    for (int i = 68; i < parameters.size(); ++i)
    {
        const auto name = parameters[i]->getName (1024);
        if (name == "Program")
            ++programs;
        else if (parameters[i] == instance->getBypassParameter())
            ++bypasses;
        else if (name.startsWith ("MIDI CC ") && !parameters[i]->isAutomatable())
            ++controllers;
        else
            ADD_FAILURE() << "unexpected parameter " << i << ": " << name;
    }
    EXPECT_EQ (programs, 1);
    EXPECT_EQ (bypasses, 1);
    EXPECT_EQ (parameters.size(), 68 + 2 + controllers);
}

TEST_F (Vst3Host, TwoHundredProgramsByName)
{
    auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (instance->getNumPrograms(), 200);
    ASSERT_EQ (inProcess->programNames.size(), 200);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ (instance->getProgramName (i), inProcess->programNames[i]) << "program " << i;
    EXPECT_EQ (instance->getCurrentProgram(), 0);
    // The user bank starts at index 100 but counts from 001, so index 199 is USER 100.
    EXPECT_EQ (instance->getProgramName (100), "USER 001");
    EXPECT_EQ (instance->getProgramName (199), "USER 100");

    ASSERT_FALSE (factoryBankIsPlaceholder (inProcess->programNames))
        << "all 100 factory programs share one name";
    EXPECT_EQ (instance->getProgramName (0), "ACID LEAD");
}

TEST_F (Vst3Host, ProgramChangeThroughTheHostSelectsAndReportsTheProgram)
{
    auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    // Takes programs from both banks and ends on 0, the program a new instance starts on, so the
    // last step shows that a change back is reported too.
    for (int program : {5, 150, 199, 0})
    {
        instance->setCurrentProgram (program);
        EXPECT_EQ (instance->getCurrentProgram(), program);
    }
}

struct RenderCase
{
    double sampleRate;
    int blockSize;
    // Sets the phrase's tempo in the render settings; otherwise they keep their default.
    bool transport;
    bool controllers;
};

class Vst3HostRender : public Vst3Host, public testing::WithParamInterface<RenderCase>
{
};

TEST_P (Vst3HostRender, PhraseMatchesTheInProcessRender)
{
    const auto& renderCase = GetParam();
    HostedRenderSettings settings;
    settings.sampleRate = renderCase.sampleRate;
    settings.blockSize = renderCase.blockSize;
    if (renderCase.transport)
        settings.tempo = ProofPhrase::bpm;
    const auto phrase = ProofPhrase::standard (renderCase.controllers);

    // The instance is prepared with the rate and block size that the render and the reference use;
    // a mismatch would compare two different renders.
    auto instance = makeInstance (settings.sampleRate, settings.blockSize);
    ASSERT_NE (instance, nullptr);
    const auto hosted = renderPhrase (*instance, phrase, settings);

    juce::String error;
    const auto reference = renderInProcess (phrase, settings, error);
    ASSERT_TRUE (error.isEmpty()) << error;
    // The two lengths may differ by one sample, but no more.
    ASSERT_LE (std::abs (reference.getNumSamples() - hosted.getNumSamples()), 1);

    // The renderer writes 24-bit samples: its quantisation stays far below the tolerance.
    const auto difference = compareBuffers (hosted, reference, 1.0e-6f);
    EXPECT_EQ (difference.firstOver, -1) << "largest difference " << difference.maxAbsolute;
    // Guards against a match over next to nothing: more than two seconds must have been compared,
    // which is 96000 samples at 48 kHz and 192000 at 96 kHz.
    EXPECT_GT (difference.comparedSamples, (int) (2.0 * settings.sampleRate));

    // Two silent buffers would match perfectly, so silence in the reference is fatal.
    ASSERT_GT (peakOf (reference), 0.0f) << "the in-process render is silent";
    EXPECT_GT (peakOf (hosted), 1.0e-3f);
    EXPECT_LT (peakOf (hosted), 1.0f);
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, Vst3HostRender,
                          testing::Values (RenderCase{48000.0, 256, true, true},
                                           RenderCase{48000.0, 1024, false, true},
                                           RenderCase{96000.0, 512, false, true},
                                           RenderCase{96000.0, 333, true, false},
                                           RenderCase{48000.0, 1, false, false}),
                          [] (const testing::TestParamInfo<RenderCase>& testCase)
                          {
                              // GoogleTest names must be unique and hold only letters, digits and
                              // underscores. The first case becomes
                              // 48000Hz_block256_transport_controllers.
                              const auto& c = testCase.param;
                              return std::to_string ((int) c.sampleRate) + "Hz_block" +
                                     std::to_string (c.blockSize) +
                                     (c.transport ? "_transport" : "_no_transport") +
                                     (c.controllers ? "_controllers" : "_notes_only");
                          });

TEST_F (Vst3Host, StateRoundTripsThroughTheWrapperIntoASecondInstance)
{
    ASSERT_GT (inProcess->stateBytes, 0) << "the processor's state is empty";

    // A program change through the host reaches the processor as a parameter change at the next block,
    // so the edits follow a block later, as a musician's would.
    auto first = makeInstance();
    ASSERT_NE (first, nullptr);
    first->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    first->setCurrentProgram (7);
    first->processBlock (block, midi);
    auto& parameters = first->getParameters();
    // Spreads the values over 0 to 1 without repeats: parameter 1 gets 0.37, parameter 2 gets 0.74
    // and parameter 3 gets 0.10, as 111 % 101 is 10. A restore that mixed up two parameters would
    // thus tend to show.
    for (int i = 0; i < 68; ++i)
        parameters[i]->setValueNotifyingHost ((float) ((i * 37) % 101) / 100.0f);
    // This block carries the edits to the processor before the texts and the state are read.
    first->processBlock (block, midi);
    juce::StringArray editedTexts;
    for (int i = 0; i < 68; ++i)
        editedTexts.add (parameters[i]->getCurrentValueAsText());

    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    const auto savedState = pluginStateInsideVst3Blob (saved);
    ASSERT_NE (savedState, nullptr) << "no plug-in state inside the host's blob";
    // The fallback of -1 keeps a missing attribute from passing as a program.
    EXPECT_EQ (savedState->getIntAttribute ("presetIndex", -1), 7);
    EXPECT_TRUE (savedState->hasAttribute ("pattern"));

    auto second = makeInstance();
    ASSERT_NE (second, nullptr);
    // Taken before the restore, to know later what an untouched instance holds.
    juce::MemoryBlock fresh;
    second->getStateInformation (fresh);
    second->setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (second->getCurrentProgram(), 7);
    const auto& restored = second->getParameters();
    for (int i = 0; i < 68; ++i)
        EXPECT_EQ (restored[i]->getCurrentValueAsText(), editedTexts[i]) << expectedParameters[i].name;

    juce::MemoryBlock again;
    second->getStateInformation (again);
    const auto restoredState = pluginStateInsideVst3Blob (again);
    ASSERT_NE (restoredState, nullptr);
    // With false, the order of attributes counts as well, so the second save must repeat the first
    // in structure and order.
    EXPECT_TRUE (restoredState->isEquivalentTo (savedState.get(), false))
        << restoredState->toString().toStdString() << "\n----\n"
        << savedState->toString().toStdString();

    const auto freshState = pluginStateInsideVst3Blob (fresh);
    ASSERT_NE (freshState, nullptr);
    // Equal patterns prove a restore only if a fresh instance holds a different one.
    if (freshState->getStringAttribute ("pattern") != savedState->getStringAttribute ("pattern"))
    {
        EXPECT_EQ (restoredState->getStringAttribute ("pattern"), savedState->getStringAttribute ("pattern"));
    }
}

namespace
{
/** A normalised value between a discrete parameter's steps: a fraction of a step away from its own
    step, inward, so that 0.27 stays on the step (an automation curve passing by) and 0.73 reaches the
    next one. */
float betweenSteps (float stepValue, int numSteps, float fractionOfAStep)
{
    // The lower bound of 1 avoids dividing by zero for a parameter with a single step.
    const float step = 1.0f / (float) std::max (1, numSteps - 1);
    // With three steps a step is 0.5: from 0.5 a fraction of 0.73 gives 0.865, while from 1.0 it
    // would give 1.365, so it goes down to 0.635 instead.
    return stepValue + fractionOfAStep * step <= 1.0f ? stepValue + fractionOfAStep * step
                                                      : stepValue - fractionOfAStep * step;
}
} // namespace

// The public validator's sequence: read, save, set between the steps, restore, read again.
TEST_F (Vst3Host, SwitchesAndChoicesRestoreTheStepTheHostSaw)
{
    auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    // One block lets the processor take pending changes, then the message loop runs for 5 ms so
    // that work queued for the message thread is done too.
    auto settle = [&]
    {
        instance->processBlock (block, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    };

    std::vector<int> discrete;
    for (int i = 0; i < 68; ++i)
        if (instance->getParameters()[i]->isDiscrete())
            discrete.push_back (i);
    ASSERT_GE (discrete.size(), 20u) << "every switch and choice of the table";

    struct Start
    {
        const char* name;
        bool moveEveryStep; ///< else the values of the program a new instance starts on
    };
    // All four combinations run on the same instance, so each begins with the values the one
    // before restored.
    for (const auto start : {Start{"program_values", false}, Start{"every_step_moved", true}})
        for (const float fraction : {0.27f, 0.73f})
        {
            SCOPED_TRACE (testing::Message() << start.name << ", " << fraction << " of a step");
            auto& parameters = instance->getParameters();
            if (start.moveEveryStep)
                for (int i : discrete)
                {
                    const int steps = parameters[i]->getNumSteps();
                    // Turns the normalised value into a step index. With four steps, 2/3 is index
                    // 2 and moves to 3, which is 1.0; from there the remainder wraps it to 0.
                    const int current = juce::roundToInt (parameters[i]->getValue() * (float) (steps - 1));
                    parameters[i]->setValueNotifyingHost ((float) ((current + 1) % steps) /
                                                          (float) (steps - 1));
                }
            settle();

            std::vector<float> before;
            for (int i : discrete)
                before.push_back (parameters[i]->getValue());
            juce::MemoryBlock saved;
            instance->getStateInformation (saved);

            for (size_t n = 0; n < discrete.size(); ++n)
                parameters[discrete[n]]->setValueNotifyingHost (
                    betweenSteps (before[n], parameters[discrete[n]]->getNumSteps(), fraction));
            // The values between steps must have arrived before the restore; still pending, they
            // could land after it and overwrite the restored ones.
            settle();
            instance->setStateInformation (saved.getData(), (int) saved.getSize());
            settle();

            for (size_t n = 0; n < discrete.size(); ++n)
                EXPECT_NEAR (parameters[discrete[n]]->getValue(), before[n], 1.0e-4f)
                    << expectedParameters[discrete[n]].name;
        }
}

// The processor gets its editor from the plug-in's entry point: the host's editor window holds the panel
// at one of its zoom levels (the desktop's, as large as the screen holds).
TEST_F (Vst3Host, OpensItsPanelInTheHostsEditorWindow)
{
    auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());
    // The caller owns the editor. Declared after the instance, it is destroyed first, as an editor
    // must not outlive its processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    const std::set<std::pair<int, int>> levelSizes{
        {900, 548}, {1200, 730}, {1500, 912}, {1800, 1095}, {2400, 1460}};
    // Width and height must belong to the same level: 1200 by 912 would fail.
    EXPECT_EQ (levelSizes.count ({editor->getWidth(), editor->getHeight()}), 1u)
        << editor->getWidth() << "x" << editor->getHeight();
}

TEST_F (Vst3Host, AnMpeFileRendersWhatTheRendererRendersWithMpe)
{
    HostedRenderSettings settings;
    settings.mpe = true;
    const auto phrase = ProofPhrase::mpe();
    auto instance = makeInstance (settings.sampleRate, settings.blockSize);
    ASSERT_NE (instance, nullptr);
    juce::MemoryBlock hostBlob;
    // The instance's own blob is the base, so the mode is the one attribute set differently when
    // it goes back in.
    instance->getStateInformation (hostBlob);
    const auto withMpe = withPluginStateEdited (
        hostBlob, false, [] (juce::XmlElement& state) { state.setAttribute ("mpe", 1); });
    ASSERT_FALSE (withMpe.isEmpty());
    instance->setStateInformation (withMpe.getData(), (int) withMpe.getSize());
    const auto hosted = renderPhrase (*instance, phrase, settings);

    juce::String error;
    const auto reference = renderInProcess (phrase, settings, error);
    ASSERT_TRUE (error.isEmpty()) << error;
    ASSERT_LE (std::abs (reference.getNumSamples() - hosted.getNumSamples()), 1);
    const auto difference = compareBuffers (hosted, reference, 1.0e-6f);
    EXPECT_EQ (difference.firstOver, -1) << "largest difference " << difference.maxAbsolute;
    ASSERT_GT (peakOf (reference), 1.0e-3f);

    // The mode is what makes the channels count: without it the file renders otherwise.
    settings.mpe = false;
    const auto withoutMode = renderInProcess (phrase, settings, error);
    ASSERT_TRUE (error.isEmpty()) << error;
    // The difference must exceed 1.0e-3, a thousand times the tolerance of the match above, so
    // rounding cannot account for it.
    EXPECT_GT (compareBuffers (withoutMode, reference, 1.0e-3f).maxAbsolute, 1.0e-3f);
}
