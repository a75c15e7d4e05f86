// MIDI program changes applied by the audio thread at their own sample: before the notes there, the same
// output whatever the block size and whenever the message thread tells the parameter tree, and no value
// that jumps back or changes again when the tree is told.

#include "../support/UniqueScratchFolder.h"
#include "params/EngineParamsFromTable.h"
#include "params/ParamSpecs.h"
#include "processor/MorvelOneAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace morvel;

namespace
{
constexpr double rate = 48000.0;
// Two bass programs without arpeggiator or reverb, which sound plainly different.
constexpr int firstProgram = 14, secondProgram = 23;

struct Timed
{
    int sample;
    juce::MidiMessage message;
};

juce::MidiMessage noteOn (int note)
{
    return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100);
}
juce::MidiMessage noteOff (int note)
{
    return juce::MidiMessage::noteOff (1, note);
}
juce::MidiMessage programChange (int number)
{
    return juce::MidiMessage::programChange (1, number);
}

/** A note on the first program, then the change to the second on the same sample as the next note (in
    either order in the buffer); every event on the 16-sample grid, so sub-blocks cut alike at any block
    size that is a multiple of 16. */
constexpr int changeSample = 4800, totalSamples = 12000;
// With the change first, events[2] is the program change, which ASavedUserSlotPlaysAsSaved
// overwrites by that index. Times 2000, 4800 and 7008 are 125, 300 and 438 steps of 16 samples; a
// time off that grid would cut the sub-blocks differently at different block sizes.
std::vector<Timed> phrase (bool noteBeforeChange)
{
    std::vector<Timed> events{{0, noteOn (40)}, {2000, noteOff (40)}};
    if (noteBeforeChange)
        events.insert (events.end(),
                       {{changeSample, noteOn (45)}, {changeSample, programChange (secondProgram)}});
    else
        events.insert (events.end(),
                       {{changeSample, programChange (secondProgram)}, {changeSample, noteOn (45)}});
    events.push_back ({7008, noteOff (45)});
    return events;
}

// Compares bits rather than values, so even 0.0 against -0.0 counts as a difference. The range
// ends before to, and both buffers need at least to samples in two channels.
bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from, int to)
{
    for (int c = 0; c < 2; ++c)
        if (std::memcmp (a.getReadPointer (c, from), b.getReadPointer (c, from),
                         sizeof (float) * (size_t) (to - from)) != 0)
            return false;
    return true;
}

float peakBetween (const juce::AudioBuffer<float>& a, int from, int to)
{
    return std::max (a.getMagnitude (0, from, to - from), a.getMagnitude (1, from, to - from));
}

struct MidiProgramAtSample : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI framework;
    // Shared by the processors of one test: a slot saved through one of them is found by one built
    // later.
    juce::File bankFolder = uniqueScratchFolder ("morvel-program-at-sample");

    ~MidiProgramAtSample() override { bankFolder.deleteRecursively(); }

    // The program is selected before the MIDI switch is set and before prepareToPlay(), so
    // rendering begins with the tree already holding it. With midiProgramChanges false, the
    // program changes in a phrase are ignored, and a test can use the same events for a reference.
    std::unique_ptr<MorvelOneAudioProcessor> makeProcessor (int program, bool midiProgramChanges)
    {
        auto processor = std::make_unique<MorvelOneAudioProcessor> (bankFolder);
        processor->presetManager.selectProgram (program);
        processor->midiProgramChange.setEnabled (midiProgramChanges);
        processor->prepareToPlay (rate, 512);
        return processor;
    }

    // Lets the message thread's work run for 60 ms on the test's own thread. As play() does not do
    // this by itself, a test decides at which block boundary the tree is told of a change.
    static void runMessageLoop() { juce::MessageManager::getInstance()->runDispatchLoopUntil (60); }

    /** Renders the events in blocks; between(blockStart) runs after each block. */
    static juce::AudioBuffer<float> play (MorvelOneAudioProcessor& processor,
                                          const std::vector<Timed>& events, int blockSize,
                                          const std::function<void (int)>& between = {},
                                          int length = totalSamples)
    {
        juce::AudioBuffer<float> output (2, length);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += blockSize)
        {
            const int n = std::min (blockSize, length - start);
            block.setSize (2, n, false, false, true);
            midi.clear();
            // Events on the same sample keep their order from the list, since addEvent() puts a
            // new one behind those already there. That order is what noteBeforeChange varies.
            for (const auto& event : events)
                if (event.sample >= start && event.sample < start + n)
                    midi.addEvent (event.message, event.sample - start);
            processor.processBlock (block, midi);
            for (int c = 0; c < 2; ++c)
                output.copyFrom (c, start, block, c, 0, n);
            if (between)
                between (start + n);
        }
        return output;
    }

    /** A hook for play: selects the program the way the editor does, at the block boundary there. */
    static std::function<void (int)> selectAt (MorvelOneAudioProcessor& processor, int sample, int program)
    {
        // Fires when a block ends exactly at sample, so the block size must divide it: 4800 is the
        // end of the fifteenth block of 320, while blocks of 256 would step over it. The processor
        // is held by reference and must outlive the hook.
        return [&processor, sample, program] (int played)
        {
            if (played == sample)
                processor.presetManager.selectProgram (program);
        };
    }

    static float raw (MorvelOneAudioProcessor& processor, const char* id)
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }
    // Edits a parameter as a host would: the plain value is turned into the range 0 to 1 and back,
    // so what raw() reads later may differ slightly from it. Checks on such values allow 0.01.
    static void set (MorvelOneAudioProcessor& processor, const char* id, float plain)
    {
        processor.parameters.getParameter (id)->setValueNotifyingHost (
            processor.parameters.getParameterRange (id).convertTo0to1 (plain));
    }
};

struct HeardPrograms : juce::AudioProcessorListener
{
    int programChanges = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        programChanges += details.programChanged ? 1 : 0;
    }
};
} // namespace

// Compares two routes to a program's values: computed by programValuesOf(), and read back from the
// tree after selectProgram(). They must match to the bit, or telling the tree later could change
// the sound.
TEST_F (MidiProgramAtSample, TheTableHoldsWhatTheTreeHoldsOnceAProgramIsWritten)
{
    auto processor = makeProcessor (0, false);
    set (*processor, "cutoff", 2345.0f);
    set (*processor, "osc1_wave", 2.0f);
    processor->presetManager.saveToUserSlot (4, "TABLE TEST");
    const auto rows = rowsOfEngineFields (paramSpecs());
    for (int program = 0; program < PresetManager::numPrograms; ++program)
    {
        const auto values =
            programValuesOf (processor->presetManager.getPreset (program), processor->parameters);
        processor->presetManager.selectProgram (program);
        for (size_t field = 0; field < rows.size(); ++field)
        {
            const float held = raw (*processor, paramSpecs()[(size_t) rows[field]].id);
            ASSERT_EQ (std::memcmp (&held, &values.fieldValues[field], sizeof held), 0)
                << "program " << program << ", " << paramSpecs()[(size_t) rows[field]].id << ": tree " << held
                << ", table " << values.fieldValues[field];
        }
        ASSERT_EQ (values.pattern, processor->acidPattern.load()) << "program " << program;
    }
}

TEST_F (MidiProgramAtSample, PlaysFromItsSampleBeforeTheNotesThereAtEveryBlockSize)
{
    // What the change should sound like: the program selected exactly at a block boundary on its sample
    // (blocks of 320), and what it must not: the first program throughout.
    auto ideal = makeProcessor (firstProgram, false);
    // MIDI changes are off here, so the change in the phrase does nothing and the hook alone
    // switches, at the end of the fifteenth block, 15 * 320 = 4800.
    const auto expected = play (*ideal, phrase (false), 320, selectAt (*ideal, changeSample, secondProgram));
    auto unchanged = makeProcessor (firstProgram, false);
    const auto withoutChange = play (*unchanged, phrase (false), 320);
    // These guard the test itself: the second note is audible, and both references agree up to the
    // change and differ within 16 samples after it. Without them silence or two equal programs
    // would pass.
    ASSERT_GT (peakBetween (expected, changeSample, changeSample + 2000), 0.01f);
    ASSERT_TRUE (sameBits (expected, withoutChange, 0, changeSample));
    ASSERT_FALSE (sameBits (expected, withoutChange, changeSample, changeSample + 16))
        << "the programs must differ";

    // Sample 4800 is a block boundary for 16, 64, 320 and 4800, but lies 192 samples inside a
    // block of 256 or 512. With the note first in the buffer the result must be the same, so the
    // change counts before the notes at its sample.
    for (const bool noteBeforeChange : {false, true})
        for (const int blockSize : {16, 64, 256, 320, 512, 4800})
        {
            SCOPED_TRACE (testing::Message()
                          << "block " << blockSize << (noteBeforeChange ? ", note first" : ""));
            auto changing = makeProcessor (firstProgram, true);
            const auto output = play (*changing, phrase (noteBeforeChange), blockSize);
            EXPECT_TRUE (sameBits (output, expected, 0, totalSamples));
        }
}

TEST_F (MidiProgramAtSample, TellingTheTreeLaterChangesNoSampleAndTellsEverything)
{
    auto reference = makeProcessor (firstProgram, true);
    const auto neverTold = play (*reference, phrase (false), 256);
    EXPECT_EQ (reference->getCurrentProgram(), firstProgram) << "nothing told without a message loop";

    // The message thread at every block, or once at an arbitrary point: the same samples.
    for (const int tellAfter : {0, 5120, 8192})
    {
        SCOPED_TRACE (tellAfter);
        auto processor = makeProcessor (firstProgram, true);
        HeardPrograms heard;
        processor->addListener (&heard);
        const auto output = play (*processor, phrase (false), 256,
                                  [tellAfter] (int played)
                                  {
                                      // 5120 and 8192 are ends of blocks of 256, the first 320
                                      // samples after the change and the second after the last
                                      // note's release at 7008. 0 runs the loop after every block,
                                      // including those before the change.
                                      if (tellAfter == 0 || played == tellAfter)
                                          runMessageLoop();
                                  });
        processor->removeListener (&heard);
        EXPECT_TRUE (sameBits (output, neverTold, 0, totalSamples));
        EXPECT_EQ (processor->getCurrentProgram(), secondProgram);
        EXPECT_EQ (heard.programChanges, 1);
        const auto values =
            programValuesOf (processor->presetManager.getPreset (secondProgram), processor->parameters);
        const auto rows = rowsOfEngineFields (paramSpecs());
        for (size_t field = 0; field < rows.size(); ++field)
            EXPECT_EQ (raw (*processor, paramSpecs()[(size_t) rows[field]].id), values.fieldValues[field])
                << paramSpecs()[(size_t) rows[field]].id;
    }
}

TEST_F (MidiProgramAtSample, AnEditBeforeTheTreeIsToldIsHeardAndKept)
{
    // The same edit at the same block boundary after the change, with the program changed by MIDI and
    // with it selected at its block boundary.
    constexpr int editAt = changeSample + 640;
    auto reference = makeProcessor (firstProgram, false);
    const auto select = selectAt (*reference, changeSample, secondProgram);
    // At 4800 this hook selects the program and at 5440, the end of the seventeenth block, it
    // edits cutoff. In the run below the tree still holds the first program at that moment, so the
    // edit has to win for cutoff alone while the other values stay those of the second.
    const auto expected = play (*reference, phrase (false), 320,
                                [&] (int played)
                                {
                                    select (played);
                                    if (played == editAt)
                                        set (*reference, "cutoff", 5000.0f);
                                });
    auto processor = makeProcessor (firstProgram, true);
    const auto output = play (*processor, phrase (false), 320,
                              [&] (int played)
                              {
                                  if (played == editAt)
                                      set (*processor, "cutoff", 5000.0f);
                              });
    EXPECT_TRUE (sameBits (output, expected, 0, totalSamples));

    runMessageLoop();
    EXPECT_EQ (processor->getCurrentProgram(), secondProgram);
    EXPECT_NEAR (raw (*processor, "cutoff"), 5000.0f, 0.01f) << "the edit stands once the tree is told";
    EXPECT_EQ (raw (*processor, "resonance"), raw (*reference, "resonance"));
}

TEST_F (MidiProgramAtSample, ThePatternFollowsAtTheChangeUnlessItIsLocked)
{
    for (const bool locked : {false, true})
    {
        SCOPED_TRACE (locked ? "locked" : "not locked");
        auto processor = makeProcessor (firstProgram, true);
        processor->presetManager.setKeepPattern (locked);
        const auto own = processor->acidPattern.load();
        const auto programs = processor->presetManager.getPreset (secondProgram).pattern;
        // One block and no message loop, so a new pattern seen below was put there by
        // processBlock() itself.
        play (*processor, {{10, programChange (secondProgram)}}, 64, {}, 64);
        EXPECT_EQ (processor->acidPattern.load(), locked ? own : programs) << "in the block of the change";

        // A step edited before the tree is told stays edited.
        processor->acidPattern.stepSemis[3].store (7);
        auto edited = processor->acidPattern.load();
        runMessageLoop();
        EXPECT_EQ (processor->getCurrentProgram(), secondProgram);
        EXPECT_EQ (processor->acidPattern.load(), edited);
    }
}

TEST_F (MidiProgramAtSample, ASavedUserSlotPlaysAsSaved)
{
    auto source = makeProcessor (secondProgram, false);
    set (*source, "cutoff", 3000.0f);
    set (*source, "osc1_wave", 1.0f);
    source->presetManager.saveToUserSlot (3, "SAVED");
    constexpr int savedProgram = PresetManager::numFactoryPresets + 3; // bank 0 reaches programs 0-127

    // Built after the save, so it finds the slot in the shared bank folder.
    auto reference = makeProcessor (firstProgram, false);
    std::vector<Timed> events = phrase (false);
    const auto expected = play (*reference, events, 320, selectAt (*reference, changeSample, savedProgram));
    // Index 2 is the program change, as the phrase was built with the change before the note. The
    // reference has already played with its own selection, so the new number matters to the runs
    // below alone.
    events[2].message = programChange (savedProgram);

    // The same instance (its table updated by the save), and a new one (its table built from the file).
    source->presetManager.selectProgram (firstProgram);
    source->midiProgramChange.setEnabled (true);
    auto fresh = makeProcessor (firstProgram, true);
    for (auto* processor : {source.get(), fresh.get()})
        EXPECT_TRUE (sameBits (play (*processor, events, 256), expected, 0, totalSamples));
}

TEST_F (MidiProgramAtSample, ALearnedControllerBeforeTheChangeGivesWayToTheProgram)
{
    auto processor = makeProcessor (firstProgram, true);
    processor->midiLearn.assign (74, (int) (findParamSpec ("cutoff") - paramSpecs().data()));
    // The controller before the change in one block, then one after it in a later block.
    play (*processor,
          {{0, juce::MidiMessage::controllerEvent (1, 74, 127)},
           {32, programChange (secondProgram)},
           {512, juce::MidiMessage::controllerEvent (1, 74, 20)}},
          256, {}, 256);
    runMessageLoop();
    // The controller at sample 0 had moved cutoff, but the program at sample 32 replaces it. The
    // tree must get the program's exact value, not the pending one of the controller.
    EXPECT_EQ (raw (*processor, "cutoff"),
               programValuesOf (processor->presetManager.getPreset (secondProgram), processor->parameters)
                   .fieldValues[(size_t) EngineField::cutoff]);

    // The mapping itself survives the program change: value 20 is 20 / 127, about 0.157 of the
    // range, and convertFrom0to1() gives the cutoff for it.
    play (*processor, {{0, juce::MidiMessage::controllerEvent (1, 74, 20)}}, 256, {}, 256);
    runMessageLoop();
    EXPECT_NEAR (raw (*processor, "cutoff"),
                 processor->parameters.getParameter ("cutoff")->convertFrom0to1 (20.0f / 127.0f), 0.01f);
}

TEST_F (MidiProgramAtSample, TheProgramARestoredStateNamesKeepsItsValues)
{
    auto processor = makeProcessor (9, true);
    set (*processor, "cutoff", 555.0f);
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    processor->presetManager.selectProgram (0);
    processor->setStateInformation (state.getData(), (int) state.getSize());

    // The state names program 9 with an edited cutoff. Changing to that same program must not load
    // the preset over the edit.
    play (*processor, {{5, programChange (9)}}, 64, {}, 64);
    runMessageLoop();
    EXPECT_NEAR (raw (*processor, "cutoff"), 555.0f, 0.01f) << "as a host's selection of it after a restore";

    // Two changes in one block, at 5 and 40: the visit to 10 ends the exception, so 9 is loaded
    // afresh with its preset's cutoff.
    play (*processor, {{5, programChange (10)}, {40, programChange (9)}}, 64, {}, 64);
    runMessageLoop();
    EXPECT_EQ (processor->getCurrentProgram(), 9);
    EXPECT_NE (raw (*processor, "cutoff"), 555.0f) << "once another program played, it applies again";
}

TEST_F (MidiProgramAtSample, ARestoreOrAnEditorSelectionReplacesAProgramNotYetTold)
{
    for (const bool restore : {false, true})
    {
        SCOPED_TRACE (restore ? "restore" : "editor");
        // Twins with the same history, one told of the change before the restore or the selection: from
        // then on both play what their trees hold.
        std::unique_ptr<MorvelOneAudioProcessor> twins[2];
        juce::AudioBuffer<float> outputs[2];
        for (int told = 0; told < 2; ++told)
        {
            auto& processor = twins[told];
            processor = makeProcessor (firstProgram, true);
            set (*processor, "cutoff", 777.0f);
            juce::MemoryBlock state;
            processor->getStateInformation (state);

            // The change falls in the second block, 6 samples after its start at 64. The note has
            // no release, so it is still held when the outputs are compared.
            play (*processor, {{0, noteOn (50)}, {70, programChange (secondProgram)}}, 64, {}, 128);
            // Twin 1 gets the change into its tree here; twin 0 still has it waiting when the
            // restore or the selection arrives, which must then drop it.
            if (told == 1)
                runMessageLoop();
            // Program 30 is neither the first, 14, nor the second, 23, so a late landing of the
            // change would show in the program number.
            if (restore)
                processor->setStateInformation (state.getData(), (int) state.getSize());
            else
                processor->presetManager.selectProgram (30);
            outputs[told] = play (*processor, {}, 256, {}, 4096);
        }
        EXPECT_TRUE (sameBits (outputs[0], outputs[1], 0, 4096));
        runMessageLoop();
        EXPECT_EQ (twins[0]->getCurrentProgram(), restore ? firstProgram : 30)
            << "the change never lands later";
        EXPECT_NEAR (raw (*twins[0], "cutoff"), raw (*twins[1], "cutoff"), 0.0f);
    }
}
