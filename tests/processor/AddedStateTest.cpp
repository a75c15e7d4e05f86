// What later releases add to the state (the controller mapping, the tuning, the program change option)
// goes into a child element or an attribute: older states load without it, and the parameter tree of
// a release that does not know it restores the same parameters.

#include "../support/MidiLearnInsideView.h"
#include "../support/UniqueScratchFolder.h"
#include "../tuning/TuningFixtures.h"
#include "params/ParamSpecs.h"
#include "processor/MorvelOneAudioProcessor.h"
#include "processor/ParameterLayout.h"
#include "processor/StateBlob.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace
{
// The parameter's index in the table, which is how the controller mapping refers to it. It is a
// difference of pointers, so the ID must be one that the table contains.
int row (const char* id)
{
    return (int) (findParamSpec (id) - paramSpecs().data());
}

// Saves through the same call a host uses, and makes a new blob each time.
juce::MemoryBlock stateOf (MorvelOneAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

// Holds one instance in which everything that was added to the state is set to something other
// than nothing, so a test can see whether it is carried over, cleared or ignored.
struct AddedState : ::testing::Test
{
    // Must stay the first member: members are built in this order and destroyed in reverse, so the
    // framework is running for the whole life of the processor below.
    juce::ScopedJuceInitialiser_GUI framework;
    // Has to come before the processor, which gets it as a constructor argument. Instances built
    // on the same folder share what is stored there.
    juce::File folder = uniqueScratchFolder ("morvel-added-state");
    MorvelOneAudioProcessor saved{folder};

    AddedState()
    {
        saved.parameters.getParameter ("cutoff")->setValueNotifyingHost (0.3f);
        // Controller 74 is assigned before controller 1. The test with damaged data depends on
        // both pairs being there.
        saved.midiLearn.assign (74, row ("cutoff"));
        saved.midiLearn.assign (1, row ("fx_dly_mix"));
        // The load returns an error text, and an empty one means success.
        EXPECT_TRUE (
            saved.tuning.load (tuning_fixtures::justDiatonic7, tuning_fixtures::whiteKeysMapping, "just")
                .isEmpty());
        saved.midiProgramChange.setEnabled (true);
        saved.mpeOptions.set (mpeSettings());
    }

    // Each amount is different, so two fields that changed places on the way through the state
    // would be noticed. It is static and built anew at each call, which gives the tests an
    // independent value to compare with.
    static MpeSettings mpeSettings()
    {
        MpeSettings s;
        s.enabled = true;
        s.memberBendRange = 24.0f;
        s.masterBendRange = 12.0f;
        s.pressureToAmplitude = 0.25f;
        s.pressureToCutoff = -1.5f;
        s.timbreToCutoff = 3.0f;
        return s;
    }
    // Runs before the members are destroyed, so the folder goes while the saved processor still
    // exists.
    ~AddedState() override { folder.deleteRecursively(); }
};
} // namespace

TEST_F (AddedState, MappingTuningAndOptionTravelWithTheState)
{
    const auto blob = stateOf (saved);
    // A second processor stands in for a later session: what it knows of the first comes from the
    // blob.
    MorvelOneAudioProcessor restored{folder};
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (MidiLearnInsideView::parameterOf (restored.midiLearn, 74), row ("cutoff"));
    EXPECT_EQ (MidiLearnInsideView::parameterOf (restored.midiLearn, 1), row ("fx_dly_mix"));
    EXPECT_TRUE (restored.midiProgramChange.isEnabled());
    EXPECT_TRUE (restored.mpeOptions.get() == mpeSettings());
    EXPECT_EQ (restored.tuning.name(), "just");
    EXPECT_EQ (restored.tuning.toXml()->getStringAttribute ("kbm"),
               juce::String (tuning_fixtures::whiteKeysMapping));
    EXPECT_FLOAT_EQ (restored.parameters.getParameter ("cutoff")->getValue(), 0.3f);

    // Saved again, the state holds each added element once.
    const auto again = readStateXml (stateOf (restored).getData(), (int) stateOf (restored).getSize());
    ASSERT_NE (again, nullptr);
    // Counted, not just looked up: if a restored tree kept its old element and the save added a
    // new one, a search by name would still succeed, but the count would be 2.
    int learnChildren = 0, tuningChildren = 0;
    for (const auto* child : again->getChildIterator())
    {
        learnChildren += child->hasTagName (MidiLearn::xmlTag) ? 1 : 0;
        tuningChildren += child->hasTagName (LoadedTuning::xmlTag) ? 1 : 0;
    }
    EXPECT_EQ (learnChildren, 1);
    EXPECT_EQ (tuningChildren, 1);
}

// Guards against old elements staying in the restored tree: what was switched off or cleared after
// a restore must not come back from the next save.
TEST_F (AddedState, TurningTheOptionOffAfterARestoreSavesItOff)
{
    const auto blob = stateOf (saved);
    MorvelOneAudioProcessor restored{folder};
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    ASSERT_TRUE (restored.midiProgramChange.isEnabled());
    restored.midiProgramChange.setEnabled (false);
    restored.midiLearn.clear();
    restored.tuning.reset();
    const auto again = stateOf (restored);
    MorvelOneAudioProcessor next{folder};
    // Switched on beforehand, so the load has to turn it off. Starting from off, the check would
    // pass even if the load ignored the option.
    next.midiProgramChange.setEnabled (true);
    next.setStateInformation (again.getData(), (int) again.getSize());
    EXPECT_FALSE (next.midiProgramChange.isEnabled());
    EXPECT_EQ (MidiLearnInsideView::parameterOf (next.midiLearn, 74), MidiLearn::none);
    EXPECT_FALSE (next.tuning.isLoaded());
}

TEST_F (AddedState, AStateWithoutThemLoadsWithNoMappingTwelveToneEqualAndTheOptionOff)
{
    // Nothing is set in this instance, so its state looks like one written before the additions
    // existed.
    MorvelOneAudioProcessor older{juce::File()};
    const auto oldBlob = stateOf (older);
    const auto oldXml = readStateXml (oldBlob.getData(), (int) oldBlob.getSize());
    ASSERT_NE (oldXml, nullptr);
    // An instance that uses none of them writes the state as before: no added element or attribute.
    EXPECT_EQ (oldXml->getChildByName (MidiLearn::xmlTag), nullptr);
    EXPECT_EQ (oldXml->getChildByName (LoadedTuning::xmlTag), nullptr);
    EXPECT_FALSE (oldXml->hasAttribute ("midiProgramChange"));
    EXPECT_FALSE (oldXml->hasAttribute (MpeOptions::modeAttribute));
    EXPECT_EQ (oldXml->getChildByName (MpeOptions::xmlTag), nullptr);

    // Loaded into the instance that has all of them set. Missing elements must therefore clear
    // what is there, not merely leave it alone.
    saved.setStateInformation (oldBlob.getData(), (int) oldBlob.getSize());
    // Goes through every controller, so a pair left over at any number is found, not only at 74
    // and 1.
    for (int c = 0; c < MidiLearn::numControllers; ++c)
        EXPECT_EQ (MidiLearnInsideView::parameterOf (saved.midiLearn, c), MidiLearn::none) << c;
    EXPECT_FALSE (saved.tuning.isLoaded());
    EXPECT_FALSE (saved.midiProgramChange.isEnabled());
    EXPECT_TRUE (saved.mpeOptions.get() == MpeSettings{}) << "mode off, the default ranges and amounts";
}

// Restores the same state twice, once with the additions and once with them taken out, into bare
// parameter trees. Any difference between the two would mean that an added element disturbs a
// release that has never heard of it.
TEST_F (AddedState, AParameterTreeThatDoesNotKnowThemRestoresTheSameParameters)
{
    // Today's release restores a state by handing the whole tree to its parameter tree.
    const auto blob = stateOf (saved);
    const auto xml = readStateXml (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    ASSERT_NE (xml->getChildByName (MidiLearn::xmlTag), nullptr);

    // A deep copy, so that removing the additions leaves the first document whole.
    auto withoutAdded = std::make_unique<juce::XmlElement> (*xml);
    withoutAdded->deleteAllChildElementsWithTagName (MidiLearn::xmlTag);
    withoutAdded->deleteAllChildElementsWithTagName (LoadedTuning::xmlTag);
    withoutAdded->removeAttribute ("midiProgramChange");
    // Checked before the removal: if the additions were not there, both trees would get the same
    // input and the comparison would prove nothing.
    ASSERT_TRUE (xml->hasAttribute (MpeOptions::modeAttribute));
    ASSERT_NE (xml->getChildByName (MpeOptions::xmlTag), nullptr);
    withoutAdded->removeAttribute (MpeOptions::modeAttribute);
    withoutAdded->deleteAllChildElementsWithTagName (MpeOptions::xmlTag);

    // The least processor that can own a parameter tree. The overrides do nothing and are there
    // because the base class demands them; the tree is the part under test.
    struct Bare : juce::AudioProcessor
    {
        // Uses the real parameter layout and the root name of the state, with no undo manager.
        Bare() : tree (*this, nullptr, "PARAMETERS", createParameterLayout()) {}
        const juce::String getName() const override { return {}; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        using juce::AudioProcessor::processBlock;
        double getTailLengthSeconds() const override { return 0; }
        bool acceptsMidi() const override { return true; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
        juce::AudioProcessorValueTreeState tree;
    } knowing, unknowing;
    // The first tree gets the stripped document and the second the full one.
    knowing.tree.replaceState (juce::ValueTree::fromXml (*withoutAdded));
    unknowing.tree.replaceState (juce::ValueTree::fromXml (*xml));
    for (const auto& spec : paramSpecs())
        EXPECT_EQ (unknowing.tree.getParameter (spec.id)->getValue(),
                   knowing.tree.getParameter (spec.id)->getValue())
            << spec.id;
}

// Spoils one item of each addition and shows that they fail separately, each in its own way: a
// tuning is dropped, a bad pair is dropped alone, and MPE settings stay as they were.
TEST_F (AddedState, DamagedAddedDataLoadsAsNone)
{
    auto xml = readStateXml (stateOf (saved).getData(), (int) stateOf (saved).getSize());
    ASSERT_NE (xml, nullptr);
    xml->getChildByName (LoadedTuning::xmlTag)->setAttribute ("scl", "broken\n-1\n");
    // The first child belongs to controller 1, although 74 was assigned first: the checks at the
    // end expect 1 to be lost and 74 to stay.
    xml->getChildByName (MidiLearn::xmlTag)->getChildElement (0)->setAttribute ("number", "nonsense");
    xml->setAttribute ("midiProgramChange", "maybe");
    xml->setAttribute (MpeOptions::modeAttribute, "yes");
    xml->getChildByName (MpeOptions::xmlTag)->setAttribute ("memberBendRange", "nan");
    juce::MemoryBlock blob;
    // Wraps the edited document in the framework's binary form again, which is what
    // setStateInformation takes.
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);

    MorvelOneAudioProcessor restored{folder};
    // A tuning is loaded first so that the damaged one must visibly replace it with none.
    restored.tuning.load (tuning_fixtures::nineteenEqual(), "", "19");
    MpeSettings before;
    // Differs from the 24 in the saved state. If the load took over the readable fields one by
    // one, or went back to defaults, this range would not survive.
    before.memberBendRange = 36.0f;
    restored.mpeOptions.set (before);
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FALSE (restored.mpeOptions.isEnabled()) << "an attribute that is not the writer's 1";
    EXPECT_TRUE (restored.mpeOptions.get() == before) << "settings that do not read whole change nothing";
    EXPECT_FALSE (restored.tuning.isLoaded());
    EXPECT_FALSE (restored.midiProgramChange.isEnabled());
    EXPECT_EQ (MidiLearnInsideView::parameterOf (restored.midiLearn, 74), row ("cutoff"))
        << "the good pair stays";
    EXPECT_EQ (MidiLearnInsideView::parameterOf (restored.midiLearn, 1), MidiLearn::none);
}

TEST_F (AddedState, NewInstancesStartWithTheSavedDefaultMapping)
{
    // Built while the folder has no default mapping yet, to show that the mapping seen later comes
    // from the save and not from the folder alone.
    MorvelOneAudioProcessor before{folder};
    EXPECT_EQ (MidiLearnInsideView::parameterOf (before.midiLearn, 74), MidiLearn::none);
    ASSERT_TRUE (saved.saveMidiLearnAsDefault());
    // Only construction is needed to pick up the default; no state is loaded.
    MorvelOneAudioProcessor after{folder};
    EXPECT_EQ (MidiLearnInsideView::parameterOf (after.midiLearn, 74), row ("cutoff"));
    EXPECT_EQ (MidiLearnInsideView::parameterOf (after.midiLearn, 1), row ("fx_dly_mix"));
}

TEST_F (AddedState, ALearnedControllersValueReachesTheHostOnTheMessageThread)
{
    MorvelOneAudioProcessor live{folder};
    live.midiLearn.assign (71, row ("resonance"));
    live.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // The controller's top value, at sample 10 of the block. It maps to the parameter's upper end,
    // which is 1.0 for resonance.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 71, 127), 10);
    live.processBlock (buffer, midi);
    // Checked before the message loop gets a chance to run: the audio callback has seen the
    // controller, but the host's parameter must not have moved yet.
    EXPECT_NE (live.parameters.getRawParameterValue ("resonance")->load(), 1.0f)
        << "not from the audio thread";
    // The test's own thread is the message thread, so the timer can fire only while this loop
    // runs. The 100 milliseconds leave it time to do so.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100); // the timer tells the host
    EXPECT_FLOAT_EQ (live.parameters.getRawParameterValue ("resonance")->load(), 1.0f);
}

TEST_F (AddedState, MpeSettingsAreLimitedAndTheModeReachesTheEngine)
{
    // Values out of range (a hand-edited or damaged state) are limited; the next block plays them.
    auto xml = readStateXml (stateOf (saved).getData(), (int) stateOf (saved).getSize());
    ASSERT_NE (xml, nullptr);
    // Both texts are proper numbers, so they are taken and then limited: 500 comes down to
    // maxBendRange and -3 goes up to 0. That differs from nan, which makes the whole set
    // unreadable.
    xml->getChildByName (MpeOptions::xmlTag)->setAttribute ("memberBendRange", "500");
    xml->getChildByName (MpeOptions::xmlTag)->setAttribute ("pressureToAmplitude", "-3");
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    MorvelOneAudioProcessor restored{folder};
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (restored.mpeOptions.get().memberBendRange, MpeSettings::maxBendRange);
    EXPECT_EQ (restored.mpeOptions.get().pressureToAmplitude, 0.0f);

    restored.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // An empty block is enough: the settings reach the engine during processing, without a note
    // being played.
    restored.processBlock (buffer, midi);
    EXPECT_TRUE (restored.engine.getNoteExpressions().mpeOn());
    EXPECT_EQ (restored.engine.getNoteExpressions().shownMemberBendRange.load(), MpeSettings::maxBendRange);
}
