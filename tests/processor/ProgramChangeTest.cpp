// Program changes in order and once, whichever thread asks; restores that hold what they saved and tell
// the host every value.

#include "../support/UniqueScratchFolder.h"
#include "params/ParamSpecs.h"
#include "processor/MorvelOneAudioProcessor.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace morvel;

namespace
{
struct ProgramChangeFixture : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::File bankFolder = uniqueScratchFolder ("morvel-program-change-bank");
    std::unique_ptr<MorvelOneAudioProcessor> processor =
        std::make_unique<MorvelOneAudioProcessor> (bankFolder);

    ~ProgramChangeFixture() override
    {
        // The processor is destroyed by hand first. Left to the members' own order it would
        // outlive this body and still be using the folder while it is deleted.
        processor.reset();
        bankFolder.deleteRecursively();
    }

    // Reads the plain value, for example 777 for a cutoff in Hz, while getValue() on the parameter
    // gives the normalised one.
    float value (const char* id) { return processor->parameters.getRawParameterValue (id)->load(); }

    void set (const char* id, float plain)
    {
        processor->parameters.getParameter (id)->setValueNotifyingHost (
            processor->parameters.getParameterRange (id).convertTo0to1 (plain));
    }

    /** What the program sets the parameter to, after the range's snapping and normalising. */
    float programValue (int program, const char* id)
    {
        const auto preset = processor->presetManager.getPreset (program);
        const auto found = preset.values.find (id);
        // A program need not list every parameter. One it leaves out takes the default from the
        // table.
        const float plain = found != preset.values.end() ? found->second : findParamSpec (id)->def;
        const auto& range = processor->parameters.getParameterRange (id);
        return range.convertFrom0to1 (range.convertTo0to1 (plain));
    }

    /** Runs the calls on a thread that renders a block first, as a host's audio thread: there a program
        change only leaves a request. */
    void onTheAudioThread (const std::function<void()>& calls)
    {
        // Capturing by reference is sound because the join below ends the thread before this
        // function returns.
        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, 64);
                juce::MidiBuffer midi;
                processor->processBlock (buffer, midi);
                calls();
            });
        audio.join();
    }

    // Also used for its side effect: reading the state applies a program request that is still
    // waiting.
    juce::MemoryBlock savedState()
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        return state;
    }

    void restore (const juce::MemoryBlock& state)
    {
        processor->setStateInformation (state.getData(), (int) state.getSize());
    }

    void renderBlock()
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }
};

// Records what the processor tells its host. The indices go into a set, so a parameter reported
// twice counts once and the size can be compared with the number of rows.
struct HeardParameters : juce::AudioProcessorListener
{
    std::set<int> indices;
    int programChanges = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        indices.insert (index);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // The same callback also reports other changes, such as latency or parameter info, and
        // those are not counted.
        programChanges += details.programChanged ? 1 : 0;
    }
};
} // namespace

TEST_F (ProgramChangeFixture, ARequestFromTheAudioThreadLeavesLaterEditsAlone)
{
    processor->prepareToPlay (48000.0, 64);
    onTheAudioThread ([this] { processor->setCurrentProgram (14); });
    EXPECT_EQ (processor->getCurrentProgram(), 0) << "nothing applied on the audio thread";

    set ("cutoff", 777.0f); // an edit made after the request, before it is applied
    // Applies program 14 late, yet the cutoff edited in between must win. The other two values
    // checked below must come from program 14, so the request is neither dropped nor allowed to
    // overwrite the edit.
    const auto state = savedState();
    EXPECT_EQ (processor->getCurrentProgram(), 14) << "a state read applies the request first";
    EXPECT_NEAR (value ("cutoff"), 777.0f, 0.01f);
    EXPECT_NEAR (value ("resonance"), programValue (14, "resonance"), 1.0e-5f);
    EXPECT_NEAR (value ("master_vol"), programValue (14, "master_vol"), 1.0e-5f);
}

TEST_F (ProgramChangeFixture, TheLatestRequestWinsAndTheMessageLoopAppliesIt)
{
    processor->prepareToPlay (48000.0, 64);
    onTheAudioThread (
        [this]
        {
            processor->setCurrentProgram (3);
            // Programs end at 199, so 250 is held to 199. It also replaces the request for 3,
            // which is never seen.
            processor->setCurrentProgram (250);
        });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (processor->getCurrentProgram(), 199);
}

TEST_F (ProgramChangeFixture, ARestoreDropsARequestMadeBeforeIt)
{
    processor->setCurrentProgram (9);
    set ("cutoff", 555.0f);
    const auto state = savedState();
    // Moves away from the saved program, so the 9 expected at the end can come only from the
    // restore.
    processor->setCurrentProgram (0);

    processor->prepareToPlay (48000.0, 64);
    onTheAudioThread ([this] { processor->setCurrentProgram (20); });
    restore (state);
    // A waiting request can land in two ways, through the message loop or through a state read.
    // Both are tried before the check, so a request for 20 that survived the restore would show.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    savedState();
    EXPECT_EQ (processor->getCurrentProgram(), 9);
    EXPECT_NEAR (value ("cutoff"), 555.0f, 0.01f);
}

// Hosts re-select their last preset after restoring a session: the restored values must stand.
TEST_F (ProgramChangeFixture, SelectingTheProgramARestoredStateNamesKeepsItsValues)
{
    // The saved state names program 9 but holds a cutoff of 555 that was edited afterwards.
    // Loading program 9 again would lose that edit.
    processor->setCurrentProgram (9);
    set ("cutoff", 555.0f);
    const auto state = savedState();
    processor->setCurrentProgram (0);

    restore (state);
    processor->setCurrentProgram (9);
    EXPECT_NEAR (value ("cutoff"), 555.0f, 0.01f);

    processor->setCurrentProgram (10); // another program applies, as any later change does
    EXPECT_NEAR (value ("cutoff"), programValue (10, "cutoff"), 0.01f);
    // Choosing program 10 ended the special case, so selecting 9 now loads the program's own
    // cutoff and not the restored 555.
    processor->setCurrentProgram (9);
    EXPECT_NEAR (value ("cutoff"), programValue (9, "cutoff"), 0.01f);
}

// After the panel's SAVE the user slot plays: the host's choice of the restored program is a change again.
TEST_F (ProgramChangeFixture, AfterASaveTheRestoredProgramSelectedAgainApplies)
{
    processor->setCurrentProgram (9);
    set ("cutoff", 555.0f);
    const auto state = savedState();
    processor->setCurrentProgram (0);

    restore (state);
    ASSERT_TRUE (processor->programChanger.saveToUserSlot (12, "KEPT").saved);
    EXPECT_EQ (processor->getCurrentProgram(), PresetManager::numFactoryPresets + 12);
    processor->setCurrentProgram (9);
    EXPECT_EQ (processor->getCurrentProgram(), 9);
    EXPECT_NEAR (value ("cutoff"), programValue (9, "cutoff"), 0.01f);
}

TEST_F (ProgramChangeFixture, ASwitchSetBetweenItsStepsRestoresToTheSavedStep)
{
    struct Case
    {
        const char* id;
        float saved, between;
    };
    // Each value in between lies on the same side of 0.5 as the saved one, so both round to the
    // same step: 0.73 and 1.0 are both on. A restore that skipped values which look unchanged
    // after rounding would leave the parameter at 0.73.
    for (const auto& c : {Case{"arp_on", 1.0f, 0.73f}, Case{"arp_latch", 0.0f, 0.24f},
                          Case{"fx_rev_on", 1.0f, 0.51f}, Case{"mono", 0.0f, 0.49f}})
    {
        SCOPED_TRACE (c.id);
        auto* parameter = processor->parameters.getParameter (c.id);
        parameter->setValueNotifyingHost (c.saved);
        const auto state = savedState();
        parameter->setValueNotifyingHost (c.between);
        restore (state);
        // Checks both copies exactly, the normalised value the host sees and the plain one behind
        // getRawParameterValue, since one could be corrected without the other.
        EXPECT_EQ (parameter->getValue(), c.saved);
        EXPECT_EQ (value (c.id), c.saved);
    }
}

TEST_F (ProgramChangeFixture, ARestoreTellsTheWrapperEveryParameterChangedOrNot)
{
    const auto state = savedState(); // the very values the processor holds
    HeardParameters heard;
    // Added after the state was read, so that just the restore is heard, and removed again before
    // the listener goes out of scope.
    processor->addListener (&heard);
    restore (state);
    processor->removeListener (&heard);
    EXPECT_EQ (heard.indices.size(), paramSpecs().size());
}

TEST_F (ProgramChangeFixture, AProgramTheEditorSelectsIsReportedAndDropsAWaitingRequest)
{
    processor->prepareToPlay (48000.0, 64);
    onTheAudioThread ([this] { processor->setCurrentProgram (20); });
    HeardParameters heard;
    processor->addListener (&heard);
    // Goes to the preset manager directly, not through setCurrentProgram, while the request for 20
    // is still waiting. The host has to hear of the new values and of exactly one program change.
    processor->presetManager.selectProgram (33);
    processor->removeListener (&heard);
    EXPECT_EQ (heard.indices.size(), paramSpecs().size());
    EXPECT_EQ (heard.programChanges, 1);

    // Tries both ways in which the request for 20 could still be applied, the state read and the
    // message loop.
    savedState();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (processor->getCurrentProgram(), 33) << "the host's older request never lands";
}

// The VST3 wrapper holds values it is told off the framework's message thread for its next block's
// outputs and ignores what it is told during a restore, so a host that applies a program there and then
// restores a session with no block between (Ardour) would keep the program's values: the first block
// after such a restore tells every value again, once; after anything else, blocks tell nothing.
TEST_F (ProgramChangeFixture, TheBlockAfterARestoreRetellsEveryValueOnlyWhenAProgramWasQueuedBeforeIt)
{
    struct Case
    {
        const char* name;
        bool programOffTheMessageThread;
        bool blockBeforeTheRestore; ///< the wrapper has passed the program's values on
        size_t retold;
    };
    const Case cases[] = {
        {"a program off the message thread, then the restore", true, false, paramSpecs().size()},
        {"a program on the message thread", false, false, 0},
        {"a program off the message thread, a block, then the restore", true, true, 0},
    };
    processor->prepareToPlay (48000.0, 64);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        set ("cutoff", 555.0f);
        const auto state = savedState();
        renderBlock();
        if (c.programOffTheMessageThread)
            std::thread ([this] { processor->setCurrentProgram (9); }).join();
        else
            processor->setCurrentProgram (9);
        ASSERT_EQ (processor->getCurrentProgram(), 9) << "applied at once, where the caller may lock";
        if (c.blockBeforeTheRestore)
            renderBlock();
        restore (state);

        HeardParameters heard;
        processor->addListener (&heard);
        renderBlock();
        const auto toldByTheFirstBlock = heard.indices.size();
        heard.indices.clear();
        renderBlock();
        processor->removeListener (&heard);
        EXPECT_EQ (toldByTheFirstBlock, c.retold);
        EXPECT_TRUE (heard.indices.empty()) << "once, never in steady state";
        EXPECT_NEAR (value ("cutoff"), 555.0f, 0.01f);
        EXPECT_EQ (processor->getCurrentProgram(), 0);
    }
}

// The values a block tells again are the restored ones, no edits: a host's program change waiting
// meanwhile still applies every value of its program.
TEST_F (ProgramChangeFixture, TheValuesABlockRetellsAreNoEditsAWaitingProgramWouldKeep)
{
    processor->prepareToPlay (48000.0, 64);
    set ("cutoff", 555.0f);
    const auto state = savedState();
    std::thread audio (
        [&]
        {
            renderBlock();
            // A host thread of its own applies a program and restores the session; the audio thread then
            // asks for another program and runs the block that tells every value again.
            std::thread (
                [&]
                {
                    processor->setCurrentProgram (9);
                    restore (state);
                })
                .join();
            processor->setCurrentProgram (20);
            renderBlock();
        });
    audio.join();
    savedState(); // applies the waiting request, as the message loop would
    EXPECT_EQ (processor->getCurrentProgram(), 20);
    for (const auto* id : {"cutoff", "resonance", "master_vol"})
        EXPECT_NEAR (value (id), programValue (20, id), 1.0e-3f) << id;
}

// The LV2 wrapper starts listening only after it has made the processor, so it never heard of the
// program applied then and its host would hold the description's defaults: preparing tells it every
// value. Other wrappers listen from the start and hear nothing more.
TEST (ProgramChangeInTheLv2Wrapper, PreparingTellsAWrapperThatListensLateEveryValue)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const auto bankFolder = uniqueScratchFolder ("morvel-program-change-lv2");
    for (const auto wrapper : {juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3})
    {
        SCOPED_TRACE (wrapper);
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper); // as each wrapper makes its processor
        MorvelOneAudioProcessor processor (bankFolder);
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        HeardParameters heard;
        processor.addListener (&heard);
        processor.prepareToPlay (48000.0, 64);
        processor.removeListener (&heard);
        EXPECT_EQ (heard.indices.size(),
                   wrapper == juce::AudioProcessor::wrapperType_LV2 ? paramSpecs().size() : 0u);
    }
    bankFolder.deleteRecursively();
}
