// processBlock in steady state makes no heap allocation, whatever plays and whatever the other threads
// change between blocks.

#include "../../support/UniqueScratchFolder.h"
#include "AllocationCounter.h"
#include "LockCounter.h"
#include "params/ParamSpecs.h"
#include "processor/MorvelOneAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <random>
#include <thread>

using namespace morvel;

namespace
{
// Drives the synth's processor the way a host would and counts what happens inside armed windows:
// heap allocations through allocation_counter, lock acquisitions through lock_counter. The
// parameterised test renders 1200 blocks for a Scenario, whose callbacks set up the processor, add
// MIDI, and act between blocks on another thread or inside the counted window. The separate tests
// at the end compare lock counts or check that a request made while rendering is applied later.
// Two small tests show that the counters do react, which gives the zero results their meaning.
// Preparation, MIDI building and thread creation stay outside the armed windows, and a new step
// must keep to that order.
constexpr double sampleRate = 48000.0;
// Both the size given to prepareToPlay and the largest block rendered; no block may exceed what
// the processor was prepared for.
constexpr int maxBlock = 512;

// A transport that is always playing at 128 BPM. It does not move by itself: the test adds the
// block's length to samplePosition after rendering, so the time stays constant within a block and
// continues without a gap in the next.
class PlayingPlayHead : public juce::AudioPlayHead
{
public:
    juce::int64 samplePosition = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (128.0);
        info.setTimeInSamples (samplePosition);
        // Samples to seconds to quarter notes. At 48000 Hz and 128 BPM a quarter note lasts 22500
        // samples, so samplePosition 22500 gives 1.0. It must use the same tempo as setBpm, or
        // position and tempo would disagree.
        info.setPpqPosition ((double) samplePosition / sampleRate * 128.0 / 60.0);
        info.setIsPlaying (true);
        return info;
    }
};

// Takes the value in the parameter's own units, such as 3.0 for arp_oct, not as 0 to 1. An unknown
// id records a failure and returns from this helper only; the calling test goes on.
void setParameter (MorvelOneAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    // The host-facing setter expects a normalised value, hence the conversion through the
    // parameter's own range.
    parameter->setValueNotifyingHost (processor.parameters.getParameterRange (id).convertTo0to1 (value));
}

PatternBytes busyPattern()
{
    PatternBytes pattern;
    for (int step = 0; step < 16; ++step)
    {
        // The zero case wins over the other flags: steps 4, 9 and 14 have no gate, although step 9
        // also meets the accent and slide conditions. That leaves accents on 0, 3, 6, 12 and 15
        // and slides on 1, 5 and 13.
        pattern.stepFlags[(size_t) step] =
            (uint8_t) (step % 5 == 4 ? 0
                                     : StepFlag::Gate | (step % 3 == 0 ? StepFlag::Accent : 0) |
                                           (step % 4 == 1 ? StepFlag::Slide : 0));
        // Offsets stay within -12 to 12, and no two of the sixteen steps share one: step 0 gives
        // -12, step 3 gives 21 - 12 = 9, step 4 wraps to 3 - 12 = -9 and step 7 reaches 12.
        pattern.stepSemis[(size_t) step] = (int8_t) ((step * 7) % 25 - 12);
    }
    return pattern;
}

/** Chords of three to six notes, with stealing, bend, mod wheel and pedal. */
void chordTraffic (juce::MidiBuffer& midi, int block, int numSamples, std::mt19937& random)
{
    // The root moves with the block number and stays within 36 to 71: block 0 gives 36, block 6
    // gives 66, and block 12 wraps to 60.
    const int root = 36 + (block * 5) % 36;
    // The note count follows block % 4, so block 0 starts three notes and block 6 starts five.
    // Velocities climb from 40 in steps of 20 to at most 120, inside the MIDI limit of 127, and
    // the notes fall on separately drawn samples.
    if (block % 6 == 0)
        for (int i = 0; i < 3 + block % 4; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, root + i * 4, (juce::uint8) (40 + i * 20)),
                           (int) (random() % (unsigned) numSamples));
    // Four blocks after a chord the root has risen by 20, so subtracting 20 finds the chord again:
    // block 4 has root 56 and releases from 36 up, block 0's notes. When the root has wrapped the
    // releases miss: block 10 releases 30 to 50 while block 6's chord started at 66. Those keys
    // stay held, which is how voices pile up.
    if (block % 6 == 4)
        for (int i = 0; i < 6; ++i)
            midi.addEvent (juce::MidiMessage::noteOff (1, root - 20 + i * 4), numSamples - 1);
    if (block % 5 == 2)
        midi.addEvent (juce::MidiMessage::pitchWheel (1, (int) (random() % 16384)), 0);
    if (block % 7 == 3)
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, (int) (random() % 128)), numSamples / 2);
    // The pedal goes down in block 8, up in block 24, down again in block 40, so notes are
    // released both with and without it.
    if (block % 16 == 8)
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, block % 32 == 8 ? 127 : 0), 0);
    if (block % 40 == 39)
        midi.addEvent (juce::MidiMessage::allNotesOff (1), numSamples - 1);
}

// Turns a parameter id into its index in the spec table by pointer subtraction. This holds only if
// findParamSpec returns a pointer into that same table, so the id must exist there.
int tableRow (const char* id)
{
    return (int) (findParamSpec (id) - paramSpecs().data());
}

// Builds the text of an equal division of the octave: a name, the number of notes, then one pitch
// in cents per line. With 19 notes the first pitch is 63.157895 and the last is 1200. The unison
// is not listed.
juce::String equalScale (int notes)
{
    juce::String text = "equal\n" + juce::String (notes) + "\n";
    for (int i = 1; i <= notes; ++i)
        text << juce::String (1200.0 * i / notes, 6) << "\n";
    return text;
}

struct Scenario
{
    // Becomes part of the test's name, so it must be unique within its suite and use only letters,
    // digits and underscores.
    const char* name;
    // Runs on the test's thread before prepareToPlay, outside the counting. It is called without a
    // check for emptiness, so a scenario with nothing to set up still passes an empty lambda.
    std::function<void (MorvelOneAudioProcessor&)> setUp;
    /** Runs on another thread while the audio thread waits between two blocks; may be empty. */
    std::function<void (MorvelOneAudioProcessor&, int block, const juce::MemoryBlock& otherState)>
        betweenBlocks;
    /** Runs on the audio thread right after each block, counted with it (a host's own calls from
        inside its audio callback); may be empty. */
    std::function<void (MorvelOneAudioProcessor&, int block)> onTheAudioThread = {};
    /** Adds to each block's MIDI, before the block runs; may be empty. */
    std::function<void (juce::MidiBuffer&, int block, int numSamples, std::mt19937&)> moreMidi = {};
};

// Without this the test below could never fail: the counter must see what the framework and the
// standard library allocate, through new as well as malloc.
TEST (AllocationCounter, SeesNewMallocAndContainerGrowth)
{
    // Storing through a volatile pointer makes the addresses observable; without it the compiler
    // may remove a matching new and delete, and the counter would rightly see nothing.
    void* volatile sink = nullptr;
    const std::function<void()> allocators[] = {
        [&]
        {
            sink = std::malloc (64);
            std::free (sink);
        },
        [&]
        {
            auto* number = new int (7);
            sink = number;
            delete number;
        },
        [&]
        {
            std::vector<float> values (100);
            sink = values.data();
        },
        [&]
        {
            juce::String text ("a text long enough to need the heap, past any small-string buffer");
            sink = (void*) text.toRawUTF8();
        },
    };
    // The std::function objects already exist here, so any storage of their own is not counted. At
    // least one allocation is required rather than exactly one, because a container or string may
    // make more.
    for (const auto& allocate : allocators)
    {
        allocation_counter::arm();
        allocate();
        EXPECT_GE (allocation_counter::disarm(), 1u);
    }
}

class RealtimeSafety : public testing::TestWithParam<Scenario>
{
};

// Renders varied block lengths with the same MIDI traffic in all scenarios plus the scenario's
// own, and sums the allocations made in the armed windows. Counting starts with block 0: there is
// no warm-up, so what prepareToPlay leaves for the first block to allocate also fails the test.
TEST_P (RealtimeSafety, ProcessBlockNeverAllocatesInSteadyState)
{
    const auto& scenario = GetParam();
    // The folder must outlive the processors that were given it. The inner scope destroys them
    // first, and only then is the folder deleted.
    const auto bankFolder = uniqueScratchFolder ("morvel-rt-bank-");
    {
        // Another instance's state, for restoring between blocks.
        MorvelOneAudioProcessor other (bankFolder);
        // A program other than the starting one, so that restoring this state into the tested
        // processor changes something.
        other.setCurrentProgram (3);
        juce::MemoryBlock otherState;
        other.getStateInformation (otherState);

        MorvelOneAudioProcessor processor (bankFolder);
        PlayingPlayHead playHead;
        processor.setPlayHead (&playHead);
        scenario.setUp (processor);
        // Comes after setUp, so the processor is prepared with the scenario's settings in place.
        processor.prepareToPlay (sampleRate, maxBlock);

        juce::AudioBuffer<float> buffer (2, maxBlock);
        juce::MidiBuffer midi;
        // Reserved up front, so that events processBlock may add to the buffer it is handed do not
        // make the buffer itself grow.
        midi.ensureSize (16384);
        // A fixed seed: a failing block number can be reached again by running the same scenario.
        std::mt19937 random (1234);

        size_t allocations = 0, firstSize = 0;
        int firstBlock = -1;
        for (int block = 0; block < 1200; ++block)
        {
            // Block 0 and then every ninth block are full length; the rest vary from 1 to 512
            // samples, so the code cannot rely on a constant length.
            const int numSamples = block % 9 == 0 ? maxBlock : 1 + (int) (random() % maxBlock);
            // The last argument asks JUCE to keep the existing storage, which was created at the
            // maximum length and fits any shorter block.
            buffer.setSize (2, numSamples, false, false, true);
            midi.clear();
            chordTraffic (midi, block, numSamples, random);
            if (scenario.moreMidi)
                scenario.moreMidi (midi, block, numSamples, random);

            {
                // Only processBlock and the scenario's audio-thread callback run while armed.
                // Disarming comes before the bookkeeping below, and the size is read after that.
                allocation_counter::ScopedArm armed;
                processor.processBlock (buffer, midi);
                if (scenario.onTheAudioThread)
                    scenario.onTheAudioThread (processor, block);
                const auto made = allocation_counter::disarm();
                // Remembers only the first offending block, with -1 meaning none so far, while the
                // sum goes on over all blocks. The failure message can then name where to start
                // looking.
                if (made > 0 && firstBlock < 0)
                {
                    firstBlock = block;
                    firstSize = allocation_counter::firstSize();
                }
                allocations += made;
            }
            playHead.samplePosition += numSamples;

            // The work runs on a thread of its own, so code that depends on the calling thread
            // sees a different one from the thread that renders. The immediate join means it never
            // overlaps a block; this test covers changes between blocks, not data races. Starting
            // the thread may allocate, which is why it happens after disarming.
            if (scenario.betweenBlocks)
                std::thread ([&] { scenario.betweenBlocks (processor, block, otherState); }).join();
        }
        EXPECT_EQ (allocations, 0u) << "first in block " << firstBlock << ", " << firstSize << " bytes";
        // The play head is declared after the processor and so is destroyed before it; detaching
        // it leaves no dangling pointer.
        processor.setPlayHead (nullptr);
    }
    bankFolder.deleteRecursively();
}

INSTANTIATE_TEST_SUITE_P (
    Scenarios, RealtimeSafety,
    testing::Values (Scenario{"chords", [] (MorvelOneAudioProcessor&) {}, {}},
                     Scenario{"arpeggiator_with_pattern",
                              [] (MorvelOneAudioProcessor& p)
                              {
                                  setParameter (p, "arp_on", 1.0f);
                                  setParameter (p, "arp_pattern", 1.0f);
                                  setParameter (p, "arp_oct", 3.0f);
                                  setParameter (p, "arp_rate", 5.0f);
                                  p.acidPattern.store (busyPattern());
                              },
                              [] (MorvelOneAudioProcessor& p, int block, const juce::MemoryBlock&)
                              {
                                  // The divisors 7, 3 and 2 share no factor, so the 24 changes in
                                  // 1200 blocks give 24 different combinations of mode, latch and
                                  // sync. Block 50, for example, sets mode 1 with latch and sync
                                  // off.
                                  if (block % 50 == 0)
                                  {
                                      setParameter (p, "arp_mode", (float) ((block / 50) % 7));
                                      setParameter (p, "arp_latch", (block / 50) % 3 == 0 ? 1.0f : 0.0f);
                                      setParameter (p, "arp_sync", (block / 50) % 2 == 0 ? 1.0f : 0.0f);
                                  }
                              }},
                     Scenario{"pattern_memory_keys_chain_and_edits",
                              [] (MorvelOneAudioProcessor& p)
                              {
                                  setParameter (p, "arp_on", 1.0f);
                                  setParameter (p, "arp_pattern", 1.0f);
                                  setParameter (p, "arp_rate", 5.0f);
                                  // The traffic's keys 36..51 select slots; the rest play.
                                  p.patternKeys.setSettings ({true, 36, 102});
                                  // The chain names A2 twice in a row and ends on the slot it
                                  // began with, so a slot follows itself both inside the chain and
                                  // where it starts over.
                                  PatternChain chain;
                                  parsePatternChain ("A1 A2 A2 B7 D16 A1", chain);
                                  p.patternMemory.setChain (chain);
                                  p.patternMemory.setChainOn (true);
                                  // Lengths run from 1 to 16 and repeat. The step given a chance
                                  // has the zero-based index slot % 16, which is the last step
                                  // within that length: slot 17 has length 2 and its chance on
                                  // step 1.
                                  for (int slot = 0; slot < numPatternSlots; ++slot)
                                  {
                                      p.patternMemory.storeSlotSteps (slot, busyPattern());
                                      p.patternMemory.setLength (slot, 1 + slot % 16);
                                      p.patternMemory.setStepChance (slot, slot % 16, 40);
                                  }
                              },
                              [] (MorvelOneAudioProcessor& p, int block, const juce::MemoryBlock&)
                              {
                                  p.patternMemory.settle();
                                  // Requests come while the chain may be on, and alternate the
                                  // second argument: true at block 0, false at block 7, true at
                                  // block 14.
                                  if (block % 7 == 0)
                                      p.patternMemory.requestSlot (block % numPatternSlots, block % 14 == 0);
                                  if (block % 90 == 0)
                                      p.patternMemory.setChainOn ((block / 90) % 2 == 0);
                                  // Changes the length of the slot being played, not a resting
                                  // one. It alternates between 1 and 9 steps (block 0, then block
                                  // 40), so the play position can suddenly lie beyond the new end.
                                  if (block % 40 == 0)
                                      p.patternMemory.setLength (p.patternMemory.playingSlot(),
                                                                 1 + block % 16);
                                  if (block % 50 == 0)
                                      setParameter (p, "arp_sync", (block / 50) % 2 == 0 ? 1.0f : 0.0f);
                              }},
                     Scenario{"learned_controllers_and_a_tuning",
                              [] (MorvelOneAudioProcessor& p)
                              {
                                  // The mod wheel drives the cutoff; the pedal keeps its meaning.
                                  p.midiLearn.assign (1, tableRow ("cutoff"));
                                  p.midiLearn.assign (64, tableRow ("resonance"));
                                  p.midiProgramChange.setEnabled (true);
                                  // An empty result counts as success. The ASSERT leaves only this
                                  // lambda, so the test would still run its blocks after recording
                                  // the failure.
                                  ASSERT_TRUE (p.tuning.load (equalScale (19), "", "19").isEmpty());
                              },
                              [] (MorvelOneAudioProcessor& p, int block, const juce::MemoryBlock&)
                              {
                                  // Learning, retuning and telling the host, all between two blocks.
                                  const char* learner = block % 200 == 50 ? "resonance" : "cutoff";
                                  // Learning starts at block 50 for resonance, at 150 for cutoff,
                                  // and so on in turn. The shared traffic supplies the controller:
                                  // after block 50 the next one is the mod wheel in block 52.
                                  if (block % 100 == 50)
                                      p.midiLearn.startLearning (tableRow (learner));
                                  // Swaps scales of different sizes, 12 notes at block 0 and 31 at
                                  // block 70, while notes from the traffic may still be held.
                                  if (block % 70 == 0)
                                      p.tuning.load (equalScale (block % 140 == 0 ? 12 : 31), "", "equal");
                                  p.midiLearn.notifyHost();
                              }},
                     Scenario{"every_effect_on",
                              [] (MorvelOneAudioProcessor& p)
                              {
                                  for (const char* id : {"fx_od_on", "fx_fuzz_on", "fx_dly_on", "fx_rev_on"})
                                      setParameter (p, id, 1.0f);
                                  setParameter (p, "fx_dly_fb", 0.9f);
                                  setParameter (p, "uni_detune", 0.8f);
                                  setParameter (p, "noise_level", 0.5f);
                                  setParameter (p, "lfo1_depth", 1.0f);
                                  setParameter (p, "lfo2_depth", 1.0f);
                              },
                              [] (MorvelOneAudioProcessor& p, int block, const juce::MemoryBlock&)
                              {
                                  // Cycles of 5, 4 and 3 share no factor, so the 30 changes give
                                  // 30 different combinations. Block 40 sets sync 1 and filter
                                  // mode 1 with mono off; block 120 turns mono on again.
                                  if (block % 40 == 0)
                                  {
                                      setParameter (p, "fx_dly_sync", (float) ((block / 40) % 5));
                                      setParameter (p, "filter_mode", (float) ((block / 40) % 4));
                                      setParameter (p, "mono", (block / 40) % 3 == 0 ? 1.0f : 0.0f);
                                  }
                              }},
                     Scenario{"programs_and_state_from_another_thread", [] (MorvelOneAudioProcessor&) {},
                              [] (MorvelOneAudioProcessor& p, int block, const juce::MemoryBlock& otherState)
                              {
                                  // Called 400 times, this selects each of the 200 programs
                                  // exactly twice. In blocks divisible by 15 the state restore
                                  // below follows straight after, so a fresh program is replaced
                                  // before it has played.
                                  if (block % 3 == 0)
                                      p.setCurrentProgram ((block * 37) % 200);
                                  if (block % 5 == 0)
                                      p.setStateInformation (otherState.getData(),
                                                             (int) otherState.getSize());
                                  if (block % 4 == 1)
                                      p.keyboardState.noteOn (1, 48 + block % 24, 0.8f);
                                  // Subtracting 2 finds the key pressed two blocks earlier: block
                                  // 1 presses 49 and block 3 releases 49. Using the current block
                                  // number would release a different key.
                                  if (block % 4 == 3)
                                      p.keyboardState.noteOff (1, 48 + (block - 2) % 24, 0.0f);
                                  if (block % 7 == 0)
                                      p.acidPattern.store (busyPattern());
                                  // Covers the whole wheel range from -1 to 1 in steps of 0.1; the
                                  // mod wheel below goes from 0 to 1.
                                  p.pitchWheel.store ((float) (block % 21 - 10) / 10.0f);
                                  p.modWheel.store ((float) (block % 11) / 10.0f);
                              }},
                     // A host asking for programs from its audio callback while another thread restores
                     // and saves (which applies the request waiting).
                     Scenario{"programs_asked_for_on_the_audio_thread",
                              [] (MorvelOneAudioProcessor& p)
                              {
                                  // The host's main thread, not the one running the blocks, saves states.
                                  std::thread (
                                      [&p]
                                      {
                                          juce::MemoryBlock saved;
                                          p.getStateInformation (saved);
                                      })
                                      .join();
                              },
                              [] (MorvelOneAudioProcessor& p, int block, const juce::MemoryBlock& otherState)
                              {
                                  // In block 10 this and the save below both run, just after the
                                  // audio thread has asked for program 130, so a restore also
                                  // meets a request that is still waiting.
                                  if (block % 7 == 3)
                                      p.setStateInformation (otherState.getData(),
                                                             (int) otherState.getSize());
                                  if (block % 4 == 2)
                                  {
                                      juce::MemoryBlock saved;
                                      p.getStateInformation (saved);
                                  }
                              },
                              [] (MorvelOneAudioProcessor& p, int block)
                              {
                                  // Runs before the other thread's work for the same block. The
                                  // request of block 0 is still waiting when block 2 asks for
                                  // program 106, and the save after block 2 comes next, so a later
                                  // request also overtakes an earlier one.
                                  if (block % 2 == 0)
                                      p.setCurrentProgram ((block * 53) % 200);
                              }}),
    [] (const testing::TestParamInfo<Scenario>& scenario) { return std::string (scenario.param.name); });

// Runs the same test body under a second prefix, which keeps these names apart from the first
// group's.
INSTANTIATE_TEST_SUITE_P (
    MidiProgramChanges, RealtimeSafety,
    testing::Values (
        // MIDI program changes applied inside the blocks (also on a note's sample, two in a
        // block, in both banks) while another thread tells the tree, saves a user slot and
        // selects programs as the editor does.
        Scenario{"midi_program_changes_at_their_samples",
                 [] (MorvelOneAudioProcessor& p)
                 {
                     p.midiProgramChange.setEnabled (true);
                     p.midiLearn.assign (1, tableRow ("cutoff"));
                 },
                 [] (MorvelOneAudioProcessor& p, int block, const juce::MemoryBlock&)
                 {
                     if (block % 3 == 1)
                     {
                         juce::MemoryBlock saved; // tells the tree of the waiting program
                         p.getStateInformation (saved);
                     }
                     if (block % 50 == 20)
                         p.presetManager.saveToUserSlot (block % 7, "");
                     if (block % 30 == 10)
                         p.presetManager.selectProgram ((block * 13) % 200);
                     // On for the second half of each hundred blocks, so program changes arrive
                     // with the setting both off and on.
                     p.presetManager.setKeepPattern (block % 100 >= 50);
                     p.midiLearn.notifyHost();
                 },
                 {},
                 [] (juce::MidiBuffer& midi, int block, int numSamples, std::mt19937& random)
                 {
                     if (block % 2 != 0)
                         return;
                     // In blocks divisible by 6 the change lands on a random sample; in the other
                     // even blocks it lands on sample 0.
                     const int at = block % 6 == 0 ? (int) (random() % (unsigned) numSamples) : 0;
                     // Events on the same sample keep the order in which they are added. The bank
                     // must come first, because in MIDI it takes effect with the next program
                     // change, and the note comes last, after the change. Block 2 sends bank 1,
                     // program 58; block 4 sends bank 0, program 44.
                     midi.addEvent (juce::MidiMessage::controllerEvent (1, 0, (block / 2) % 2), at);
                     midi.addEvent (juce::MidiMessage::programChange (1, (block * 29) % 72), at);
                     midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), at);
                     // A second change on the last sample, after the note has started. In a block
                     // of one sample it falls on the same sample as the first.
                     if (block % 4 == 0)
                         midi.addEvent (juce::MidiMessage::programChange (1, (block * 7) % 128),
                                        numSamples - 1);
                 }}),
    [] (const testing::TestParamInfo<Scenario>& scenario) { return std::string (scenario.param.name); });
} // namespace

// A program change asked for on the audio thread only leaves a request: no lock, no allocation, and
// nothing applied there; the next thread that may lock applies it.
TEST (RealtimeSafety, ProgramChangeOnTheAudioThreadTakesNoLockAndAllocatesNothing)
{
    const auto bankFolder = uniqueScratchFolder ("morvel-rt-bank-");
    {
        MorvelOneAudioProcessor processor (bankFolder);
        processor.prepareToPlay (sampleRate, maxBlock);
        size_t locks = 0, allocations = 0;
        int programSeen = -1;
        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, maxBlock);
                juce::MidiBuffer midi;
                // A block is rendered on this thread first, so the requests below come from a
                // thread that the processor has already seen rendering.
                processor.processBlock (buffer, midi);
                // Includes one number below and one above the 200 programs. The valid 42 comes
                // last because the check after the join expects the latest request to win.
                for (int program : {17, -3, 250, 42})
                {
                    lock_counter::arm();
                    allocation_counter::arm();
                    processor.setCurrentProgram (program);
                    allocations += allocation_counter::disarm();
                    locks += lock_counter::disarm();
                }
                // Read on the audio thread, before anything else could apply the request; the join
                // then makes the results visible to the test's thread.
                programSeen = processor.getCurrentProgram();
            });
        audio.join();
        EXPECT_EQ (locks, 0u);
        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (programSeen, 0) << "nothing applied on the audio thread";

        juce::MemoryBlock state;
        // Saving the state from this thread is what applies the waiting request, so it must come
        // before the check for 42.
        processor.getStateInformation (state);
        EXPECT_EQ (processor.getCurrentProgram(), 42)
            << "the latest request, applied before the state is read";
    }
    bankFolder.deleteRecursively();
}

// A MIDI program change inside a block plays from its sample on the audio thread: the block takes no
// lock the same block without the change does not take (the on-screen keyboard's own lock is taken
// for any block with MIDI) and allocates nothing.
TEST (RealtimeSafety, MidiProgramChangeInsideABlockTakesNoLockAndAllocatesNothing)
{
    const auto bankFolder = uniqueScratchFolder ("morvel-rt-bank-");
    {
        MorvelOneAudioProcessor processor (bankFolder);
        processor.midiProgramChange.setEnabled (true);
        processor.prepareToPlay (sampleRate, maxBlock);
        juce::AudioBuffer<float> buffer (2, maxBlock);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        // Renders one block holding a note, optionally with a program change on the same sample,
        // and hands back the two counts. The MIDI is built before arming, so the two kinds of
        // block differ only in what processBlock does with the change.
        auto countBlock = [&] (bool withChange, int program, size_t& locks, size_t& allocations)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100), 100);
            if (withChange)
                midi.addEvent (juce::MidiMessage::programChange (1, program), 100);
            lock_counter::arm();
            allocation_counter::arm();
            processor.processBlock (buffer, midi);
            allocations = allocation_counter::disarm();
            locks = lock_counter::disarm();
        };
        size_t locksWithout = 0, allocationsWithout = 0;
        // The baseline. Locks are compared with this count rather than with zero, while
        // allocations must be zero in both cases.
        countBlock (false, 0, locksWithout, allocationsWithout);
        for (const int program : {17, 42, 99})
        {
            size_t locks = 0, allocations = 0;
            countBlock (true, program, locks, allocations);
            EXPECT_EQ (locks, locksWithout) << program;
            EXPECT_EQ (allocations, 0u) << program;
        }
        EXPECT_EQ (allocationsWithout, 0u);
        EXPECT_EQ (processor.getCurrentProgram(), 0) << "the tree and the host are told afterwards";
        juce::MemoryBlock state;
        // Until this call the program number still reads 0, although the blocks have played the
        // changes; saving the state brings it up to 99, the last one sent.
        processor.getStateInformation (state);
        EXPECT_EQ (processor.getCurrentProgram(), 99);
    }
    bankFolder.deleteRecursively();
}

// Requires exactly one per lock taken: the unlock at the end of the scope falls inside the armed
// window and must not be counted.
TEST (LockCounter, SeesCriticalSectionsAndStandardMutexes)
{
    juce::CriticalSection section;
    std::mutex mutex;
    lock_counter::arm();
    {
        const juce::ScopedLock lock (section);
    }
    EXPECT_EQ (lock_counter::disarm(), 1u);
    lock_counter::arm();
    {
        const std::lock_guard<std::mutex> lock (mutex);
    }
    EXPECT_EQ (lock_counter::disarm(), 1u);
}

// Per-note expression traffic at a message every sample (bends, pressure, CC 74 and registered parameters
// on every channel, notes coming and going, values by note as a CLAP host sends them) takes no lock a
// block with one note does not take and allocates nothing.
TEST (RealtimeSafety, MpeTrafficAtEverySampleTakesNoLockAndAllocatesNothing)
{
    const auto bankFolder = uniqueScratchFolder ("morvel-rt-bank-");
    {
        MorvelOneAudioProcessor processor (bankFolder);
        // Changes a copy of the options and sets it back whole, leaving the other fields as they
        // were.
        auto mpe = processor.mpeOptions.get();
        mpe.enabled = true;
        processor.mpeOptions.set (mpe);
        processor.prepareToPlay (sampleRate, maxBlock);
        juce::AudioBuffer<float> buffer (2, maxBlock);
        juce::MidiBuffer midi;
        midi.ensureSize (64 * 1024);
        std::mt19937 random (7);
        int nextNote = 40;
        // Puts one random message on each sample, of eight equally likely kinds. One kind goes
        // straight to the engine instead of into the MIDI buffer, so a fill belongs directly
        // before the processBlock call that is to receive it.
        const auto fillTraffic = [&]
        {
            midi.clear();
            for (int s = 0; s < maxBlock; ++s)
            {
                const int channel = 1 + (int) (random() % 16);
                const int value = (int) (random() % 128);
                switch (random() % 8)
                {
                case 0:
                    midi.addEvent (juce::MidiMessage::pitchWheel (channel, (int) (random() % 16384)), s);
                    break;
                case 1:
                    midi.addEvent (juce::MidiMessage::channelPressureChange (channel, value), s);
                    break;
                case 2:
                    midi.addEvent (juce::MidiMessage::controllerEvent (channel, 74, value), s);
                    break;
                case 3:
                    // With value 0, controllers 100 and 101 together select registered parameter
                    // 0, the pitch bend range in MIDI. Controller 6 in the next case then sends a
                    // value from 0 to 15. As the kinds are drawn at random, a value can also
                    // arrive when only half of the selection has.
                    midi.addEvent (
                        juce::MidiMessage::controllerEvent (channel, (int) (100 + random() % 2), 0), s);
                    break;
                case 4:
                    midi.addEvent (juce::MidiMessage::controllerEvent (channel, 6, value % 16), s);
                    break;
                case 5:
                    midi.addEvent (juce::MidiMessage::noteOn (channel, nextNote, (juce::uint8) 100), s);
                    // Steps through the keys 40 to 79 and wraps: 40 gives 41, and 79 gives 40 + 40
                    // % 40 = 40. The releases draw from the same range, so they can hit sounding
                    // notes.
                    nextNote = 40 + (nextNote - 39) % 40;
                    break;
                case 6:
                    midi.addEvent (juce::MidiMessage::noteOff (channel, 40 + (int) (random() % 40)), s);
                    break;
                default:
                    // The channel runs from -1 to 15; in CLAP, channels count from 0 and -1
                    // matches any of them. The value stays from 0 to 0.99.
                    processor.engine.addNoteExpression (
                        s, (int) (random() % 17) - 1, 40 + (int) (random() % 40),
                        (NoteExpressionId) (random() % 5), (float) (random() % 100) / 100.0f);
                    break;
                }
            }
        };
        // Warm up: every list reaches the length it keeps.
        for (int b = 0; b < 20; ++b)
        {
            fillTraffic();
            processor.processBlock (buffer, midi);
        }
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100), 0);
        // The baseline is taken after the warm-up and with a note in the block, so it includes the
        // locks that any block with MIDI takes.
        lock_counter::arm();
        processor.processBlock (buffer, midi);
        const size_t locksOfOneNote = lock_counter::disarm();
        for (int b = 0; b < 50; ++b)
        {
            fillTraffic();
            lock_counter::arm();
            allocation_counter::arm();
            processor.processBlock (buffer, midi);
            const size_t allocations = allocation_counter::disarm();
            const size_t locks = lock_counter::disarm();
            ASSERT_EQ (allocations, 0u) << "block " << b;
            ASSERT_EQ (locks, locksOfOneNote) << "block " << b;
        }
        // Guards against an empty success: if the traffic had started no voices, the zero counts
        // above would say little.
        EXPECT_GT (processor.engine.activeVoiceCount(), 0);
    }
    bankFolder.deleteRecursively();
}
