// The audio thread renders (and asks for programs) while a control thread changes programs, saves to
// user slots, saves and restores state and edits the pattern, and a reader thread queries program names
// and reads what the editor shows. Built with ThreadSanitizer (scripts/proof/tsan.sh) it must report no
// data race; in the normal build it checks that the output and the program number stay sane.

#include "../../support/UniqueScratchFolder.h"
#include "processor/MorvelOneAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

using namespace morvel;

namespace
{
// Also the stop signal: both pacers end their threads once the rendered count reaches this number.
constexpr int blocksToRender = 2000;

/** Waits (yielding) until the audio thread has moved on since the last call, so the other threads do
    a bounded amount of work per block instead of spinning on files. */
struct BlockPacer
{
    // The counter is shared, while each thread keeps its own pacer and so its own seen value.
    const std::atomic<int>& rendered;
    // Differs from the initial count of 0, so the first call returns at once, before any block is
    // done.
    int seen = -1;

    // Returns true at most once per value of the counter. Blocks finished while the caller was
    // busy merge into one round, so a slow thread does fewer rounds, never a backlog, and no
    // thread exceeds 2000.
    bool next()
    {
        for (;;)
        {
            const int now = rendered.load();
            if (now >= blocksToRender)
                return false;
            if (now != seen)
            {
                seen = now;
                return true;
            }
            std::this_thread::yield();
        }
    }
};
} // namespace

TEST (ConcurrencyStress, AudioControlAndReaderThreadsTogether)
{
    juce::ScopedJuceInitialiser_GUI framework; // the processor starts timers, as in any host
    const auto bankFolder = uniqueScratchFolder ("morvel-stress-bank-");
    std::atomic<int> rendered{0};
    std::atomic<int> badSamples{0};
    std::atomic<int> badProgramNumbers{0};
    {
        MorvelOneAudioProcessor processor (bankFolder);
        processor.prepareToPlay (48000.0, 256);
        processor.midiProgramChange.setEnabled (true); // kept in the states the control thread restores
        processor.mpeOptions.setEnabled (true);        // per-note expression, turned off and on below
        juce::MemoryBlock initialState;
        processor.getStateInformation (initialState);

        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, 256);
                juce::MidiBuffer midi;
                std::mt19937 random (11);
                for (int block = 0; block < blocksToRender; ++block)
                {
                    const int numSamples = 1 + (int) (random() % 256);
                    buffer.setSize (2, numSamples, false, false, true);
                    midi.clear();
                    if (block % 4 == 0)
                        midi.addEvent (
                            juce::MidiMessage::noteOn (1, 36 + (int) (random() % 48), (juce::uint8) 100), 0);
                    if (block % 4 == 2)
                        midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (int) (random() % 48)),
                                       numSamples - 1);
                    // Per-note expression: notes, bends, pressure and CC 74 on member channels, and values
                    // by note as a CLAP host sends them.
                    const int member = 2 + (int) (random() % 15);
                    if (block % 4 == 1)
                        midi.addEvent (
                            juce::MidiMessage::noteOn (member, 36 + (int) (random() % 48), (juce::uint8) 90),
                            0);
                    midi.addEvent (juce::MidiMessage::pitchWheel (member, (int) (random() % 16384)),
                                   (int) (random() % (unsigned) numSamples));
                    midi.addEvent (juce::MidiMessage::channelPressureChange (member, (int) (random() % 128)),
                                   (int) (random() % (unsigned) numSamples));
                    midi.addEvent (juce::MidiMessage::controllerEvent (member, 74, (int) (random() % 128)),
                                   (int) (random() % (unsigned) numSamples));
                    processor.engine.addNoteExpression ((int) (random() % (unsigned) numSamples), -1, -1,
                                                        NoteExpressionId::tuning,
                                                        (float) ((int) (random() % 100) - 50) / 100.0f);
                    // A MIDI program change inside the block, often of a user slot the control thread
                    // is saving: the audio thread copies it from the program table.
                    if (block % 5 == 1)
                        midi.addEvent (juce::MidiMessage::programChange (1, 100 + (int) (random() % 4)),
                                       (int) (random() % (unsigned) numSamples));
                    processor.processBlock (buffer, midi);
                    // A host asking for a program from its audio callback: a request the control
                    // thread's saves and restores apply or drop.
                    if (block % 9 == 5)
                        processor.setCurrentProgram ((int) (random() % 200));
                    for (int channel = 0; channel < 2; ++channel)
                        for (int i = 0; i < numSamples; ++i)
                            if (!std::isfinite (buffer.getSample (channel, i)))
                                ++badSamples;
                    rendered.store (block + 1);
                }
            });

        std::thread control (
            [&]
            {
                BlockPacer pacer{rendered};
                std::mt19937 random (22);
                juce::MemoryBlock state = initialState;
                for (int round = 0; pacer.next(); ++round)
                {
                    switch (round % 6)
                    {
                    case 0:
                        processor.setCurrentProgram ((int) (random() % 200));
                        break;
                    case 1:
                        processor.presetManager.saveToUserSlot ((int) (random() % 4),
                                                                "stress " + juce::String (round));
                        break;
                    case 2:
                        processor.getStateInformation (state);
                        break;
                    case 3:
                        processor.setStateInformation (state.getData(), (int) state.getSize());
                        break;
                    case 4:
                    {
                        const auto step = (size_t) (random() % 16);
                        processor.acidPattern.stepFlags[step].store ((uint8_t) (random() % 8));
                        processor.acidPattern.stepSemis[step].store ((int8_t) ((int) (random() % 49) - 24));
                        break;
                    }
                    default:
                        patternFromString (
                            processor.acidPattern,
                            "7:12;1:0;0:0;3:-5;5:7;1:0;0:0;1:24;2:-24;1:0;1:1;1:2;1:3;0:0;1:-1;1:0");
                        break;
                    }
                    if (auto* cutoff = processor.parameters.getParameter ("cutoff"))
                        cutoff->setValueNotifyingHost ((float) (random() % 1000) / 1000.0f);
                    processor.pitchWheel.store ((float) (round % 21 - 10) / 10.0f);
                    auto mpe = processor.mpeOptions.get();
                    mpe.enabled = round % 7 != 3;
                    mpe.memberBendRange = (float) (12 + round % 37);
                    processor.mpeOptions.set (mpe);
                }
            });

        std::thread reader (
            [&]
            {
                BlockPacer pacer{rendered};
                float sink = 0.0f;
                for (int round = 0; pacer.next(); ++round)
                {
                    const int current = processor.getCurrentProgram();
                    if (current < 0 || current >= 200)
                        ++badProgramNumbers;
                    for (int program = (round * 17) % 200, n = 0; n < 20; ++n, program = (program + 1) % 200)
                        sink += (float) processor.getProgramName (program).length();
                    sink += (float) processor.presetManager.getPreset (current).name.length();
                    for (auto* parameter : processor.getParameters())
                        sink += (float) parameter->getCurrentValueAsText().length();

                    const auto& fx = processor.engine.getFxRack();
                    sink += fx.tubeGlow.load() + fx.outputPeak.load();
                    const int write = fx.scopeWriteIndex.load();
                    for (size_t i = 0; i < fx.scopeRing.size(); i += 7)
                        sink += fx.scopeRing[i].load();
                    sink += (float) write + (float) processor.engine.getArpeggiator().currentStep.load();
                    sink += (float) patternToString (processor.acidPattern).size();
                    sink += processor.engine.getNoteExpressions().shownMemberBendRange.load();
                }
                EXPECT_TRUE (std::isfinite (sink));
            });

        audio.join();
        control.join();
        reader.join();

        EXPECT_GE (processor.getCurrentProgram(), 0);
        EXPECT_LT (processor.getCurrentProgram(), 200);
    }
    bankFolder.deleteRecursively();

    EXPECT_EQ (rendered.load(), blocksToRender);
    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_EQ (badProgramNumbers.load(), 0);
}
