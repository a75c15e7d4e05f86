/*
 * Drives a map from MIDI controllers to parameters through a real engine and checks which
 * parameter a controller ends up moving, at which sample, and what the host is told. A test queues
 * messages with controller() and renders them with block(); the engine reaches the map through
 * setLearnedControllers(). A moved value is heard in that render but reaches the processor's
 * parameters when notifyHost() is called, so the order of rendering, then notifying, matters.
 * Later tests carry the map through XML and a default file.
 */
#include "processor/midi/MidiLearn.h"
#include "../support/MidiLearnInsideView.h"
#include "../support/UniqueScratchFolder.h"
#include "params/EngineParamsFromTable.h"
#include "params/ParamSpecs.h"
#include "processor/MorvelOneAudioProcessor.h"
#include "processor/midi/MidiLearnDefaultFile.h"

#include <gtest/gtest.h>

#include <vector>

using namespace morvel;

namespace
{
// Parameters are known to the map by their row in paramSpecs(), which the pointer difference
// gives. The id has to name a row of the table, since subtracting pointers has a meaning only
// within one array.
int indexOf (const char* id)
{
    return (int) (findParamSpec (id) - paramSpecs().data());
}

// The list follows the order of paramSpecs(), so that entry indexOf (id) is the parameter with
// that id. Another order would make the map move the wrong parameters.
std::vector<juce::RangedAudioParameter*> tableParameters (MorvelOneAudioProcessor& processor)
{
    std::vector<juce::RangedAudioParameter*> list;
    for (const auto& spec : paramSpecs())
        list.push_back (processor.parameters.getParameter (spec.id));
    return list;
}

/** The map over a processor's parameters, driving an engine of its own block by block. */
struct LearnRig : ::testing::Test
{
    // Declared first so that JUCE's message manager exists before the processor is built and is
    // still there when it is destroyed.
    juce::ScopedJuceInitialiser_GUI framework;
    MorvelOneAudioProcessor processor{uniqueScratchFolder ("morvel-learn-test-bank")};
    // Holds plain pointers into the processor above, so it is built after the processor and
    // destroyed before it.
    MidiLearn learn{tableParameters (processor)};
    SynthEngine engine;
    EngineParams params = defaultEngineParams();
    HostTransport transport;
    AcidPattern pattern;
    juce::MidiBuffer midi;

    LearnRig()
    {
        engine.prepare (44100.0, 512);
        engine.setLearnedControllers (&learn);
    }

    // Queues a message on channel 1 for the next block(); nothing is learned or moved before that.
    // The offset counts samples from the start of that block.
    void controller (int number, int value, int offset = 0)
    {
        midi.addEvent (juce::MidiMessage::controllerEvent (1, number, value), offset);
    }

    // Renders the queued messages and returns a copy of the left channel. Clearing the buffer
    // afterwards keeps a message from playing again in the next block.
    std::vector<float> block (int n = 512)
    {
        juce::AudioBuffer<float> buffer (2, n);
        buffer.clear();
        engine.render (buffer, midi, params, transport, pattern);
        midi.clear();
        return {buffer.getReadPointer (0), buffer.getReadPointer (0) + n};
    }
};

/** The engine of a rig without any learning, for comparisons. */
std::vector<float> renderPlain (const std::vector<juce::MidiBuffer>& blocks, const EngineParams& params)
{
    SynthEngine engine;
    engine.prepare (44100.0, 512);
    HostTransport transport;
    AcidPattern pattern;
    std::vector<float> out;
    for (const auto& midi : blocks)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        engine.render (buffer, midi, params, transport, pattern);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
    }
    return out;
}
} // namespace

TEST_F (LearnRig, TheNextControllerIsLearnedAndMovesTheParameter)
{
    learn.startLearning (indexOf ("cutoff"));
    EXPECT_EQ (learn.learningParameter(), indexOf ("cutoff"));
    controller (74, 127, 10);
    block();
    EXPECT_EQ (learn.learningParameter(), MidiLearn::none);
    EXPECT_EQ (MidiLearnInsideView::parameterOf (learn, 74), indexOf ("cutoff"));
    EXPECT_EQ (learn.controllerOf (indexOf ("cutoff")), 74);

    // The host hears of it on the message thread, at the parameter's top.
    EXPECT_NE (processor.parameters.getRawParameterValue ("cutoff")->load(), 18000.0f);
    // The render left the tree alone; this call carries the moved value over. Value 127 lands on
    // the top of the range, 18000, and 0 further down on its bottom, 25.
    learn.notifyHost();
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("cutoff")->load(), 18000.0f);

    controller (74, 0, 3);
    block();
    learn.notifyHost();
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("cutoff")->load(), 25.0f);
}

TEST_F (LearnRig, AControllerDrivesOneParameterAndAParameterListensToOneController)
{
    ASSERT_TRUE (learn.assign (20, indexOf ("cutoff")));
    ASSERT_TRUE (learn.assign (20, indexOf ("resonance"))); // the controller moves to resonance
    EXPECT_EQ (MidiLearnInsideView::parameterOf (learn, 20), indexOf ("resonance"));
    EXPECT_EQ (learn.controllerOf (indexOf ("cutoff")), MidiLearn::none);

    ASSERT_TRUE (learn.assign (21, indexOf ("resonance"))); // resonance now listens to 21 only
    EXPECT_EQ (MidiLearnInsideView::parameterOf (learn, 20), MidiLearn::none);
    EXPECT_EQ (learn.controllerOf (indexOf ("resonance")), 21);

    learn.startLearning (indexOf ("env_amt"));
    controller (21, 64);
    block();
    EXPECT_EQ (MidiLearnInsideView::parameterOf (learn, 21), indexOf ("env_amt"));
    EXPECT_EQ (learn.controllerOf (indexOf ("resonance")), MidiLearn::none);

    learn.forget (indexOf ("env_amt"));
    EXPECT_EQ (MidiLearnInsideView::parameterOf (learn, 21), MidiLearn::none);
}

TEST_F (LearnRig, SustainAndChannelModeControllersCannotBeLearned)
{
    // 64 is the sustain pedal, and 120 to 127 are the channel mode messages. A refused controller
    // leaves the learning armed, so the next usable one can still be taken.
    for (const int reserved : {64, 120, 121, 123, 127})
    {
        EXPECT_FALSE (learn.assign (reserved, indexOf ("cutoff"))) << reserved;
        learn.startLearning (indexOf ("cutoff"));
        controller (reserved, 100);
        block();
        EXPECT_EQ (learn.learningParameter(), indexOf ("cutoff")) << reserved << " was taken for learning";
        EXPECT_EQ (MidiLearnInsideView::parameterOf (learn, reserved), MidiLearn::none) << reserved;
    }
    // 63, 65 and 119 are the direct neighbours of the reserved numbers. All go to glide in turn,
    // which is allowed because a new assignment replaces the earlier one.
    for (const int learnable : {0, 1, 2, 63, 65, 119})
        EXPECT_TRUE (learn.assign (learnable, indexOf ("glide"))) << learnable;
    EXPECT_FALSE (learn.assign (-1, indexOf ("glide")));
    EXPECT_FALSE (learn.assign (128, indexOf ("glide")));
    EXPECT_FALSE (learn.assign (5, 999));
}

TEST_F (LearnRig, ALearnedModWheelDrivesItsParameterInsteadOfTheVibrato)
{
    params.osc1_wave = 3;
    // Full sustain keeps the note sounding through the 40 blocks, 20480 samples or about 0.46 s,
    // so there is a held tone for the vibrato to act on.
    params.a_sustain = 1.0f;
    params.mono = false;
    std::vector<juce::MidiBuffer> withWheel (40), withoutWheel (40);
    withWheel[0].addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    withoutWheel[0] = withWheel[0];
    withWheel[0].addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 5);
    // A controller that means nothing, at the same sample, so both split their blocks alike.
    withoutWheel[0].addEvent (juce::MidiMessage::controllerEvent (1, 3, 127), 5);

    // Unlearned, the wheel adds the vibrato: the sound differs.
    EXPECT_NE (renderPlain (withWheel, params), renderPlain (withoutWheel, params));

    // Learned for glide (nothing to hear in poly mode), the wheel leaves the pitch alone.
    ASSERT_TRUE (learn.assign (1, indexOf ("glide")));
    std::vector<float> learned;
    for (auto& m : withWheel)
    {
        midi = m;
        const auto out = block();
        learned.insert (learned.end(), out.begin(), out.end());
    }
    EXPECT_EQ (learned, renderPlain (withoutWheel, params));
}

TEST_F (LearnRig, TheParameterMovesAtTheControllersSample)
{
    ASSERT_TRUE (learn.assign (74, indexOf ("cutoff")));
    params.cutoff = 400.0f;
    for (const int offset : {1, 200, 333, 511})
    {
        SCOPED_TRACE (offset);
        // The same phrase with controller 75, which drives nothing, at the same sample: the blocks split
        // alike, so the sound may only differ from the learned controller's sample on.
        std::vector<juce::MidiBuffer> blocks (6), unlearned (6);
        blocks[0].addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);
        unlearned[0] = blocks[0];
        blocks[3].addEvent (juce::MidiMessage::controllerEvent (1, 74, 127), offset);
        unlearned[3].addEvent (juce::MidiMessage::controllerEvent (1, 75, 127), offset);
        const auto reference = renderPlain (unlearned, params);

        // A new engine for each offset starts from the same silence as the reference; the rig's
        // engine would carry on the voices of the last round.
        SynthEngine fresh;
        fresh.prepare (44100.0, 512);
        fresh.setLearnedControllers (&learn);
        std::vector<float> out;
        for (const auto& m : blocks)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            fresh.render (buffer, m, params, transport, pattern);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        }
        // Exact comparison finds where the controller takes hold: for offset 200 the expected
        // index is 3 * 512 + 200 = 1736. If nothing differed, the count would stop at 3072, the
        // full length, and the test would fail.
        size_t firstDifference = 0;
        while (firstDifference < out.size() && out[firstDifference] == reference[firstDifference])
            ++firstDifference;
        EXPECT_EQ (firstDifference, (size_t) (3 * 512 + offset));
    }
}

TEST_F (LearnRig, MovedValuesWaitForTheHostAndKeepTheirPlaceMeanwhile)
{
    ASSERT_TRUE (learn.assign (71, indexOf ("resonance")));
    controller (71, 127);
    block();

    // takePending() copies out the values the host has not heard of, and applyPending() writes
    // them over parameters read elsewhere. Here next starts from the defaults, as a tree without
    // the move would give them.
    MidiLearn::Pending pending;
    learn.takePending (pending);
    EngineParams next = defaultEngineParams();
    learn.applyPending (pending, next);
    EXPECT_FLOAT_EQ (next.resonance, 1.0f); // the next block plays the moved value, not the tree's

    // Counts what a host would be told. The index it receives is the parameter's place in the
    // processor, which the check below expects to equal its row in the table.
    struct Recorder : juce::AudioProcessorListener
    {
        std::vector<int> changed;
        int gestures = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
        {
            changed.push_back (index);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    } recorder;
    processor.addListener (&recorder);
    learn.notifyHost();
    learn.notifyHost(); // nothing new: nothing sent
    processor.removeListener (&recorder);
    EXPECT_EQ (recorder.changed, std::vector<int> ({indexOf ("resonance")}));
    EXPECT_EQ (recorder.gestures, 1);

    learn.takePending (pending);
    EXPECT_FALSE (pending.present[(size_t) indexOf ("resonance")]);

    // Once told, a slot waits again the next time MIDI moves it.
    controller (71, 0);
    block();
    learn.takePending (pending);
    EXPECT_TRUE (pending.present[(size_t) indexOf ("resonance")]);
    next = defaultEngineParams();
    learn.applyPending (pending, next);
    EXPECT_FLOAT_EQ (next.resonance, 0.0f);
}

TEST_F (LearnRig, TheMapTravelsAsXmlAndBadPairsAreSkipped)
{
    EXPECT_EQ (learn.toXml(), nullptr);
    learn.assign (74, indexOf ("cutoff"));
    learn.assign (1, indexOf ("fx_dly_mix"));
    const auto xml = learn.toXml();
    ASSERT_NE (xml, nullptr);
    // Pairs are written in order of controller number, not of assignment: 74 was assigned first
    // but 1 comes first.
    EXPECT_EQ (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<MIDI_LEARN><CC number=\"1\" param=\"fx_dly_mix\"/><CC number=\"74\" "
               "param=\"cutoff\"/></MIDI_LEARN>");

    MidiLearn other{tableParameters (processor)};
    other.restoreFromXml (xml.get());
    EXPECT_EQ (MidiLearnInsideView::parameterOf (other, 74), indexOf ("cutoff"));
    EXPECT_EQ (MidiLearnInsideView::parameterOf (other, 1), indexOf ("fx_dly_mix"));

    // Reserved, out of range, not a whole number, unknown parameter, number missing: each such
    // pair is skipped alone. For repeats the first pair wins, so 11 keeps resonance against glide,
    // and 12 cannot take resonance from 11.
    const auto hostile =
        juce::parseXML ("<MIDI_LEARN><CC number=\"64\" param=\"cutoff\"/>"
                        "<CC number=\"300\" param=\"cutoff\"/><CC number=\"-2\" param=\"cutoff\"/>"
                        "<CC number=\"7x\" param=\"cutoff\"/><CC number=\"10\" param=\"nothing\"/>"
                        "<CC number=\"11\" param=\"resonance\"/><CC number=\"11\" param=\"glide\"/>"
                        "<CC number=\"12\" param=\"resonance\"/><CC param=\"glide\"/></MIDI_LEARN>");
    // Restoring replaces the whole map: 74 and 1 from the good XML must be gone too, which the
    // loop over every controller checks.
    other.restoreFromXml (hostile.get());
    for (int c = 0; c < MidiLearn::numControllers; ++c)
        EXPECT_EQ (MidiLearnInsideView::parameterOf (other, c),
                   c == 11 ? indexOf ("resonance") : MidiLearn::none)
            << c;

    other.restoreFromXml (nullptr);
    EXPECT_EQ (other.toXml(), nullptr);
}

TEST_F (LearnRig, TheDefaultMappingFileRoundTripsAndBadFilesChangeNothing)
{
    const auto folder = uniqueScratchFolder ("morvel-learn-default");
    const auto file = midiLearnDefaultFile (folder);
    learn.assign (74, indexOf ("cutoff"));
    ASSERT_TRUE (saveMidiLearnDefault (file, learn));

    MidiLearn fresh{tableParameters (processor)};
    ASSERT_TRUE (loadMidiLearnDefault (file, fresh));
    EXPECT_EQ (MidiLearnInsideView::parameterOf (fresh, 74), indexOf ("cutoff"));

    struct Case
    {
        const char* name;
        // A std::string built with a length can hold a zero byte. The third case needs that: 12
        // characters of the tag, then ff, fe, 00 and '<' make the 16 bytes.
        std::string bytes;
    };
    const Case bad[] = {
        {"not XML", "CC 74 = cutoff"},
        {"another root", "<MorvelOneUserBank/>"},
        {"not text", std::string ("<MIDI_LEARN>\xff\xfe\x00</MIDI_LEARN>", 16)},
        {"document type", "<!DOCTYPE x [<!ENTITY a \"b\">]><MIDI_LEARN/>"},
    };
    // fresh keeps its mapping from the good file through all cases, so a load that cleared the map
    // before it failed would show up here.
    for (const auto& c : bad)
    {
        const auto badFile = folder.getChildFile ("bad.xml");
        badFile.replaceWithData (c.bytes.data(), c.bytes.size());
        EXPECT_FALSE (loadMidiLearnDefault (badFile, fresh)) << c.name;
        EXPECT_EQ (MidiLearnInsideView::parameterOf (fresh, 74), indexOf ("cutoff")) << c.name;
    }
    EXPECT_FALSE (loadMidiLearnDefault (folder.getChildFile ("missing.xml"), fresh));

    // An empty mapping saved as the default makes new instances start with none.
    MidiLearn empty{tableParameters (processor)};
    ASSERT_TRUE (saveMidiLearnDefault (file, empty));
    ASSERT_TRUE (loadMidiLearnDefault (file, fresh));
    EXPECT_EQ (MidiLearnInsideView::parameterOf (fresh, 74), MidiLearn::none);
    folder.deleteRecursively();
}
