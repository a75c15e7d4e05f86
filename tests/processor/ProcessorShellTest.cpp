/*
 * Runs a whole processor as a host would and checks its fixed answers, its bus layouts and the way
 * notes and program changes travel through it. Notes come from the MIDI buffer or the on-screen
 * keyboard state, meet in processBlock and are then read back from the engine's voice count and
 * its list of events for the last block. Tests that render call prepareToPlay first. A program
 * change asked for on an audio thread waits until the message loop runs.
 */
#include "../support/UniqueScratchFolder.h"
#include "processor/MorvelOneAudioProcessor.h"

#include <gtest/gtest.h>

#include <thread>

using namespace morvel;

namespace
{
juce::File scratchBankFolder()
{
    return uniqueScratchFolder ("morvel-shell-test-bank");
}

// Members are destroyed in reverse order, so the processor goes before the JUCE framework it
// needs. GoogleTest builds a new fixture for each test, so no parameter, note or program carries
// over.
struct ProcessorFixture : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI framework;
    MorvelOneAudioProcessor processor{scratchBankFolder()};

    // Takes the plain value, such as 0 or 1 for a switch, and normalises it through the
    // parameter's own range, because setValueNotifyingHost expects 0 to 1.
    void setParameter (const char* id, float value)
    {
        processor.parameters.getParameter (id)->setValueNotifyingHost (
            processor.parameters.getParameterRange (id).convertTo0to1 (value));
    }

    // The MIDI buffer is passed by reference so that a test can see what the block left in it.
    juce::AudioBuffer<float> render (juce::MidiBuffer& midi, int numSamples = 256, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);
        // JUCE does not clear the memory of a new buffer. A gain of 0 writes zeros, so the block
        // starts silent.
        for (int c = 0; c < channels; ++c)
            buffer.applyGain (c, 0, numSamples, 0.0f);
        processor.processBlock (buffer, midi);
        return buffer;
    }
};
} // namespace

TEST_F (ProcessorFixture, Identity)
{
    EXPECT_EQ (processor.getName(), "morvel one");
    EXPECT_EQ (processor.getTailLengthSeconds(), 3.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    // Programs are numbered 0 to 199, so 150 in the next line is within range.
    EXPECT_EQ (processor.getNumPrograms(), 200);
    EXPECT_EQ (processor.getProgramName (150), processor.presetManager.programName (150));
}

TEST_F (ProcessorFixture, OneStereoOutputBusAcceptingMonoOrStereo)
{
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());

    // Adds an output bus and no input, in line with the bus counts checked above.
    const auto layoutWith = [] (const juce::AudioChannelSet& set)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (set);
        return layout;
    };
    EXPECT_TRUE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::stereo())));
    EXPECT_TRUE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::mono())));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::create5point1())));
}

TEST_F (ProcessorFixture, PrepareWithoutARateRunsAt44100)
{
    // A rate of 0 or below falls back to 44100. The call with 96000 afterwards shows that the
    // fallback doesn't stick once a real rate arrives.
    processor.prepareToPlay (0.0, 512);
    EXPECT_EQ (processor.engine.getSampleRate(), 44100.0);
    processor.prepareToPlay (-1.0, 512);
    EXPECT_EQ (processor.engine.getSampleRate(), 44100.0);
    processor.prepareToPlay (96000.0, 64);
    EXPECT_EQ (processor.engine.getSampleRate(), 96000.0);
}

TEST_F (ProcessorFixture, MidiIsConsumedAndNotesReachTheEngine)
{
    processor.prepareToPlay (48000.0, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    render (midi);
    // JUCE uses the same buffer for MIDI in and out. The processor says it produces no MIDI, so a
    // note left here would wrongly go on to the host.
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (processor.engine.activeVoiceCount(), 1);
}

TEST_F (ProcessorFixture, OnScreenKeyboardNoteSoundsInTheNextBlock)
{
    processor.prepareToPlay (48000.0, 256);
    processor.keyboardState.noteOn (1, 64, 0.8f);
    // Stays empty on purpose, so the voice and the event below can come from nowhere but the
    // keyboard state.
    juce::MidiBuffer midi;
    render (midi);
    EXPECT_EQ (processor.engine.activeVoiceCount(), 1);
    // Must stop the test, since front() on an empty list is undefined.
    ASSERT_FALSE (processor.engine.lastBlockEvents().empty());
    const auto& event = processor.engine.lastBlockEvents().front();
    EXPECT_EQ (event.number, 64);
    // The note has no sample position of its own, but the one it is given must fall inside the
    // block, from 0 to 255.
    EXPECT_GE (event.sampleOffset, 0);
    EXPECT_LT (event.sampleOffset, 256);
}

TEST_F (ProcessorFixture, AllNotesOffClearsTheKeyDisplayAndReachesTheEngine)
{
    processor.prepareToPlay (48000.0, 256);
    setParameter ("arp_on", 0.0f); // the note and the all-notes-off pass straight through
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    render (midi);
    EXPECT_TRUE (processor.keyboardState.isNoteOn (1, 60));

    // The first render emptied the buffer, so the second block carries this message alone. That is
    // why exactly one event is expected below.
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    render (midi);
    EXPECT_FALSE (processor.keyboardState.isNoteOn (1, 60));
    ASSERT_EQ (processor.engine.lastBlockEvents().size(), 1u);
    EXPECT_EQ (processor.engine.lastBlockEvents()[0].kind, NoteEventKind::AllNotesOff);
}

TEST_F (ProcessorFixture, MonoOutputBufferIsFilled)
{
    processor.prepareToPlay (48000.0, 256);
    juce::MidiBuffer midi;
    // The block is mono and shorter than the 256 samples prepared for, so neither the second
    // channel nor the full length may be taken for granted.
    const auto buffer = render (midi, 128, 1);
    EXPECT_EQ (buffer.getNumChannels(), 1);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
}

TEST_F (ProcessorFixture, ProgramChangeFromTheAudioThreadIsAppliedOnTheMessageThread)
{
    processor.prepareToPlay (48000.0, 256);
    // Called on the test's own thread, which is the message thread here, so program 0 is set at
    // once as a known start.
    processor.setCurrentProgram (0);
    std::thread audio (
        [this]
        {
            juce::MidiBuffer midi;
            render (midi);
            processor.setCurrentProgram (-5); // as a VST3 wrapper does inside its process call
            processor.setCurrentProgram (42);
        });
    // Waiting for the thread before reading keeps the two from racing. The message loop has not
    // run yet, so the requests must still be pending.
    audio.join();
    EXPECT_EQ (processor.getCurrentProgram(), 0) << "nothing applied on the audio thread";

    // In a test the message loop runs only when asked to, so the waiting request is applied here:
    // 42, which replaced the -5 before it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (processor.getCurrentProgram(), 42) << "the latest request wins";

    processor.setCurrentProgram (7); // the message thread applies at once
    EXPECT_EQ (processor.getCurrentProgram(), 7);
}
