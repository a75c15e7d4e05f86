/*
 * Pins down how MIDI bank select and program change messages turn into a program number, first on
 * the converter alone and then through the whole processor. The helpers build a block from a list
 * of messages and feed it to one converter in order, keeping the last program chosen. The
 * converter carries state from call to call, the bank and the enabled switch, so the tests depend
 * on which messages share an instance. The processor test repeats the path through processBlock
 * and reads the result back as the host would.
 */
#include "processor/midi/MidiProgramChange.h"
#include "../support/UniqueScratchFolder.h"
#include "processor/MorvelOneAudioProcessor.h"

#include <gtest/gtest.h>

#include <vector>

using namespace morvel;

namespace
{
// Gives each message its own sample position, 0, 1, 2 and so on, so the buffer hands them back in
// list order; a bank select must be read before the program change it applies to.
juce::MidiBuffer messages (const std::vector<juce::MidiMessage>& list)
{
    juce::MidiBuffer midi;
    int position = 0;
    for (const auto& m : list)
        midi.addEvent (m, position++);
    return midi;
}

juce::MidiMessage bank (int value)
{
    return juce::MidiMessage::controllerEvent (1, 0, value);
}

juce::MidiMessage program (int number)
{
    return juce::MidiMessage::programChange (1, number);
}

/** The program the block's messages select last, as the processor reads them in order. */
int lastProgramSelectedBy (MidiProgramChange& change, const juce::MidiBuffer& midi)
{
    // Starts at noProgram, and messages that choose nothing leave it alone, so a bank select after
    // a program change does not wipe out the choice.
    int selected = MidiProgramChange::noProgram;
    for (const auto metadata : midi)
        if (const int chosen = change.programOf (metadata.getMessage());
            chosen != MidiProgramChange::noProgram)
            selected = chosen;
    return selected;
}
} // namespace

TEST (MidiProgramChange, OffByDefaultProgramChangeIsIgnored)
{
    MidiProgramChange change;
    EXPECT_FALSE (change.isEnabled());
    EXPECT_EQ (lastProgramSelectedBy (change, messages ({program (5)})), MidiProgramChange::noProgram);
    // The bank select sent while off is not remembered either.
    EXPECT_EQ (lastProgramSelectedBy (change, messages ({bank (1)})), MidiProgramChange::noProgram);
    // The same instance goes on, so a remembered bank 1 would show up here as 128 + 5 = 133
    // instead of 5.
    change.setEnabled (true);
    EXPECT_EQ (lastProgramSelectedBy (change, messages ({program (5)})), 5);
}

TEST (MidiProgramChange, BankSelectChoosesTheFactoryOrTheUpperPrograms)
{
    struct Case
    {
        const char* name;
        std::vector<juce::MidiMessage> block;
        int expected;
    };
    // The result is bank * 128 + program: bank 1 with program 71 gives 199, the highest one
    // accepted, and program 72 would be 200, which selects nothing. Bank 9 is ignored, so bank 1
    // stays and program 3 gives 131.
    const Case cases[] = {
        {"first program", {program (0)}, 0},
        {"last of bank 0", {program (127)}, 127},
        {"bank 1 first", {bank (1), program (0)}, 128},
        {"bank 1 last program there is", {bank (1), program (71)}, 199},
        {"bank 1 beyond the programs", {bank (1), program (72)}, MidiProgramChange::noProgram},
        {"back to bank 0", {bank (1), bank (0), program (3)}, 3},
        {"unknown bank keeps the bank", {bank (1), bank (9), program (3)}, 131},
        {"the last of a block wins", {program (3), program (9)}, 9},
        {"bank alone selects nothing", {bank (1)}, MidiProgramChange::noProgram},
        {"other controllers do not select", {juce::MidiMessage::controllerEvent (1, 32, 1), program (2)}, 2},
    };
    for (const auto& c : cases)
    {
        MidiProgramChange change;
        change.setEnabled (true);
        EXPECT_EQ (lastProgramSelectedBy (change, messages (c.block)), c.expected) << c.name;
    }

    MidiProgramChange change;
    change.setEnabled (true);
    lastProgramSelectedBy (change, messages ({bank (1)}));
    EXPECT_EQ (lastProgramSelectedBy (change, messages ({program (10)})), 138)
        << "the bank outlives its block";
}

TEST (MidiProgramChange, SelectsThroughTheProcessorAsAHostProgramChangeDoes)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const auto folder = uniqueScratchFolder ("morvel-midi-program");
    {
        MorvelOneAudioProcessor processor (folder);
        processor.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        // Runs one block and then the message loop for 100 ms, so that work passed to the message
        // thread is done before the current program is read.
        auto play = [&] (const std::vector<juce::MidiMessage>& list)
        {
            auto midi = messages (list);
            processor.processBlock (buffer, midi);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            return processor.getCurrentProgram();
        };

        EXPECT_EQ (play ({program (7)}), 0) << "off: ignored";
        processor.midiProgramChange.setEnabled (true);
        EXPECT_EQ (play ({program (7)}), 7);
        EXPECT_EQ (processor.getProgramName (7), processor.presetManager.programName (7));
        EXPECT_EQ (play ({bank (1), program (10)}), 138);
        // Bank 1 still holds from the previous call, so program 4 gives 128 + 4 = 132.
        EXPECT_EQ (play ({program (3), program (4)}), 132)
            << "the last of a block, in the bank chosen before";
    }
    folder.deleteRecursively();
}
