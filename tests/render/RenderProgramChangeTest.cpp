// The renderer playing a MIDI file's program changes (with the state's option on) at their own samples,
// the same at every block size.

#include "../support/UniqueScratchFolder.h"
#include "processor/MorvelOneAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace morvel;

namespace
{
/** 480 ticks a quarter at 120 BPM: 50 samples a tick at 48 kHz; events every 8 ticks fall on the
    16-sample grid, where sub-blocks cut alike at any block size that is a multiple of 16. */
constexpr int samplesPerTick = 50;

struct Scratch
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::File folder = uniqueScratchFolder ("morvel-render-program-change");
    ~Scratch() { folder.deleteRecursively(); }
};

juce::File writeMidi (const juce::File& file, const std::vector<std::pair<int, juce::MidiMessage>>& events)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    for (const auto& [tick, message] : events)
        track.addEvent (message, tick);
    track.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out);
    return file;
}

/** A state on the program, with MIDI program changes on or off. */
juce::File writeState (const juce::File& folder, const juce::String& name, int program,
                       bool midiProgramChanges)
{
    MorvelOneAudioProcessor processor (folder);
    processor.presetManager.selectProgram (program);
    processor.midiProgramChange.setEnabled (midiProgramChanges);
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    const auto file = folder.getChildFile (name);
    file.replaceWithData (blob.getData(), blob.getSize());
    return file;
}

/** Both channels of the float WAV the renderer wrote; empty on failure. */
juce::AudioBuffer<float> render (const juce::File& state, const juce::File& midi, int blockSize,
                                 const juce::File& wav)
{
    const juce::StringArray command{MORVEL_RENDER_EXE,
                                    midi.getFullPathName(),
                                    "-o",
                                    wav.getFullPathName(),
                                    "--sample-format",
                                    "float32",
                                    "--tail",
                                    "0.5",
                                    "--state",
                                    state.getFullPathName(),
                                    "--block",
                                    juce::String (blockSize)};
    juce::ChildProcess process;
    if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};
    process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    if (process.getExitCode() != 0)
        return {};
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (wav.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer (2, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

/** The first sample at which the two differ in either channel, or -1. */
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    const int n = std::min (a.getNumSamples(), b.getNumSamples());
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 2; ++c)
            if (std::memcmp (a.getReadPointer (c, i), b.getReadPointer (c, i), sizeof (float)) != 0)
                return i;
    return a.getNumSamples() == b.getNumSamples() ? -1 : n;
}
} // namespace

TEST (RenderProgramChange, TheFilesProgramChangesPlayAtTheirSamplesAtEveryBlockSize)
{
    Scratch scratch;
    // A note held across the first change; the second change on the same tick as a new note, in the bank
    // that bank select chose (bank 0: programs 0-127).
    constexpr int firstChangeTick = 800, secondChangeTick = 4000;
    const auto bankSelect = juce::MidiMessage::controllerEvent (1, 0, 0);
    const std::vector<std::pair<int, juce::MidiMessage>> withChanges{
        {0, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100)},
        {firstChangeTick, juce::MidiMessage::programChange (1, 23)},
        {1200, juce::MidiMessage::noteOff (1, 40)},
        {secondChangeTick, juce::MidiMessage::noteOn (1, 52, (juce::uint8) 100)},
        {secondChangeTick, bankSelect},
        {secondChangeTick, juce::MidiMessage::programChange (1, 16)},
        {4800, juce::MidiMessage::noteOff (1, 52)},
    };
    const auto midi = writeMidi (scratch.folder.getChildFile ("changes.mid"), withChanges);
    const auto on = writeState (scratch.folder, "on.state", 14, true);
    const auto off = writeState (scratch.folder, "off.state", 14, false);

    const auto atBlocks64 = render (on, midi, 64, scratch.folder.getChildFile ("64.wav"));
    const auto atBlocks512 = render (on, midi, 512, scratch.folder.getChildFile ("512.wav"));
    const auto withoutChanges = render (off, midi, 512, scratch.folder.getChildFile ("off.wav"));
    ASSERT_GT (atBlocks64.getNumSamples(), secondChangeTick * samplesPerTick);
    ASSERT_EQ (atBlocks64.getNumSamples(), withoutChanges.getNumSamples());

    EXPECT_EQ (firstDifference (atBlocks64, atBlocks512), -1) << "the same samples at both block sizes";
    EXPECT_EQ (firstDifference (atBlocks64, withoutChanges), firstChangeTick * samplesPerTick)
        << "the held note changes at the change's sample";

    // The second change's note, long after the first note ended, plays the program chosen on its tick:
    // as it does when that program was chosen long before, and not as the program before the change.
    constexpr int settle = 960;
    auto withSecondChangeAt = [&] (int tick, const char* name)
    {
        auto events = withChanges;
        for (auto& [eventTick, message] : events)
            if (message.isProgramChange() && message.getProgramChangeNumber() == 16)
                eventTick = tick;
        if (tick < 0)
            events.erase (
                std::remove_if (events.begin(), events.end(), [] (const auto& e) { return e.first < 0; }),
                events.end());
        return render (on, writeMidi (scratch.folder.getChildFile (juce::String (name) + ".mid"), events),
                       512, scratch.folder.getChildFile (juce::String (name) + ".wav"));
    };
    const auto chosenBefore = withSecondChangeAt (3000, "before");
    const auto neverChosen = withSecondChangeAt (-1, "never");
    ASSERT_EQ (chosenBefore.getNumSamples(), atBlocks64.getNumSamples());
    ASSERT_GT (neverChosen.getNumSamples(), 4800 * samplesPerTick);
    // After the cutoff's smoothing from the old program's value (20 ms).
    auto largestDifference = [&] (const juce::AudioBuffer<float>& other)
    {
        float largest = 0.0f;
        for (int i = secondChangeTick * samplesPerTick + settle; i < 4800 * samplesPerTick; ++i)
            for (int c = 0; c < 2; ++c)
                largest = std::max (largest, std::abs (atBlocks64.getSample (c, i) - other.getSample (c, i)));
        return largest;
    };
    EXPECT_LT (largestDifference (chosenBefore), 1.0e-5f);
    EXPECT_GT (largestDifference (neverChosen), 0.05f);
}
