// The renderer playing what a user set up: a tuning from files, a learned controller from the state.

#include "../support/UniqueScratchFolder.h"
#include "../tuning/TuningFixtures.h"
#include "params/ParamSpecs.h"
#include "processor/MorvelOneAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace morvel;

namespace
{
// No test here passes a rate, so this has to match the renderer's default. It turns seconds into
// sample positions and periods into Hz.
constexpr double rate = 48000.0;

// The destructor's body removes the folder first, and the members go after it in reverse order, so
// JUCE is shut down last.
struct Scratch
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::File folder = uniqueScratchFolder ("morvel-render-play");
    ~Scratch() { folder.deleteRecursively(); }
};

/** Format 1 at 480 ticks a quarter and 120 BPM: 960 ticks a second. */
juce::File writeMidi (const juce::File& file, const std::vector<std::pair<int, juce::MidiMessage>>& events)
{
    juce::MidiMessageSequence track;
    // Placed at tick 0 so the tempo is written in the file and doesn't depend on a reader's
    // default.
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    for (const auto& [tick, message] : events)
        track.addEvent (message, tick);
    track.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    // JUCE's file stream appends to a file that exists, and the tests reuse names. The stream is
    // flushed when it goes out of scope on return, so the caller gets a finished file.
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out);
    return file;
}

/** A bare sine with an open filter and no effects, and optionally a learned controller. */
juce::File writeState (const juce::File& folder, const juce::String& name, int learnedController)
{
    MorvelOneAudioProcessor processor (folder);
    // These are values in each parameter's own units. What isn't listed keeps the value a new
    // processor starts with.
    const std::pair<const char*, float> values[] = {
        {"osc1_wave", 3.0f},  {"osc1_level", 1.0f},  {"osc2_level", 0.0f}, {"osc3_level", 0.0f},
        {"sub_level", 0.0f},  {"noise_level", 0.0f}, {"uni_detune", 0.0f}, {"cutoff", 400.0f},
        {"resonance", 0.0f},  {"env_amt", 0.0f},     {"key_track", 0.0f},  {"a_sustain", 1.0f},
        {"lfo1_depth", 0.0f}, {"lfo2_depth", 0.0f},  {"arp_on", 0.0f},     {"fx_od_on", 0.0f},
        {"fx_fuzz_on", 0.0f}, {"fx_dly_on", 0.0f},   {"fx_rev_on", 0.0f},  {"mono", 0.0f},
        {"vel_sens", 0.0f},   {"glide", 0.0f},
    };
    // The host-side setter expects 0 to 1, so each value is first converted through its
    // parameter's own range.
    for (const auto& [id, value] : values)
        processor.parameters.getParameter (id)->setValueNotifyingHost (
            processor.parameters.getParameterRange (id).convertTo0to1 (value));
    // The assignment takes the parameter's position in the spec table, found here as the distance
    // from its first entry. A negative controller number means that none is learned.
    if (learnedController >= 0)
        processor.midiLearn.assign (learnedController,
                                    (int) (findParamSpec ("cutoff") - paramSpecs().data()));
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    const auto file = folder.getChildFile (name);
    file.replaceWithData (blob.getData(), blob.getSize());
    return file;
}

/** Runs the renderer; the left channel of the float WAV it wrote, empty on failure. */
std::vector<float> render (const juce::StringArray& args, const juce::File& wav, juce::String& output)
{
    juce::StringArray command{MORVEL_RENDER_EXE, "-o", wav.getFullPathName(), "--sample-format", "float32",
                              "--tail",          "0.2"};
    command.addArray (args);
    juce::ChildProcess process;
    if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};
    // Handed to the caller even when the run fails, so the tests can check the error text or print
    // it.
    output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    // An empty result covers a refused run, a process that didn't start and an unreadable WAV
    // alike; the tests of refusals look at the output to tell the reason.
    if (process.getExitCode() != 0)
        return {};
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (wav.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer (2, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return {buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples()};
}

// Finds the pitch from the upward zero crossings between two sample positions, so it suits a plain
// wave that rises through zero once a period. Fewer than two crossings give 0.
double measuredHz (const std::vector<float>& x, size_t from, size_t to)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = from; i + 1 < to; ++i)
        if (x[i] < 0.0f && x[i + 1] >= 0.0f)
        {
            // Places the crossing between two samples by a straight line: -0.25 followed by 0.75
            // crosses a quarter of the way, at i + 0.25. Whole sample positions would be too
            // coarse for the tolerance used below.
            const double t = (double) i + (double) x[i] / ((double) x[i] - (double) x[i + 1]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    // One period fewer than there are crossings: 101 crossings over 20000 samples are 100 periods,
    // or 100 * 48000 / 20000 = 240 Hz.
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}
} // namespace

TEST (RenderPlay, TuningFilesFromTheCommandLineSetThePitch)
{
    Scratch scratch;
    const auto state = writeState (scratch.folder, "sine.state", -1);
    const auto scl19 = scratch.folder.getChildFile ("19.scl");
    scl19.replaceWithText (tuning_fixtures::nineteenEqual());
    const auto just = scratch.folder.getChildFile ("just.scl");
    just.replaceWithText (tuning_fixtures::justDiatonic7);
    const auto white = scratch.folder.getChildFile ("white.kbm");
    white.replaceWithText (tuning_fixtures::whiteKeysMapping);
    constexpr double c4 = 261.6255653005986;
    // In 19-TET, key 65 lies five steps above middle C, each a 19th of an octave. With the
    // white-key mapping, key 64 comes to 440 * 3/5 * 5/4 = 330 Hz. Untuned it is 329.63 Hz, only
    // about 2 cents lower, so the tolerance has to be far finer than that.
    const struct
    {
        const char* name;
        int key;
        juce::StringArray tuning;
        double hz;
    } cases[] = {
        {"19-TET", 65, {"--tuning", scl19.getFullPathName()}, c4 * std::exp2 (5.0 / 19.0)},
        {"white keys",
         64,
         {"--tuning", just.getFullPathName(), "--keymap", white.getFullPathName()},
         440.0 * 3.0 / 5.0 * 5.0 / 4.0},
        {"none", 64, {}, 440.0 * std::exp2 (-5.0 / 12.0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto midi = writeMidi (scratch.folder.getChildFile ("note.mid"),
                                     {{0, juce::MidiMessage::noteOn (1, c.key, (juce::uint8) 100)},
                                      {1920, juce::MidiMessage::noteOff (1, c.key)}});
        juce::StringArray args{midi.getFullPathName(), "--state", state.getFullPathName()};
        args.addArray (c.tuning);
        juce::String output;
        const auto left = render (args, scratch.folder.getChildFile ("out.wav"), output);
        // The note lasts 1920 ticks, two seconds. This makes sure the measured window lies inside
        // the samples that were read.
        ASSERT_GT (left.size(), (size_t) (2 * rate)) << output;
        // Leaves out the first half second, where the note is still starting, and stops at the
        // note-off.
        const double hz = measuredHz (left, (size_t) (0.5 * rate), (size_t) (2 * rate));
        // The error is taken in cents, so the tolerance is equally strict at each pitch; 0.1 cent
        // at 330 Hz is about 0.02 Hz.
        EXPECT_NEAR (1200.0 * std::log2 (hz / c.hz), 0.0, 0.1) << hz << " Hz";
    }

    juce::String output;
    const auto broken = scratch.folder.getChildFile ("broken.scl");
    // The negative ratio stands on the third line, which is the line number the message must name.
    broken.replaceWithText ("broken\n2\n-3/2\n2/1\n");
    EXPECT_TRUE (
        render ({"--tuning", broken.getFullPathName()}, scratch.folder.getChildFile ("b.wav"), output)
            .empty());
    EXPECT_TRUE (output.contains ("--tuning: Scale: Line 3: a ratio must be above zero")) << output;
    EXPECT_TRUE (render ({"--keymap", white.getFullPathName()}, scratch.folder.getChildFile ("b.wav"), output)
                     .empty());
    EXPECT_TRUE (output.contains ("--keymap needs --tuning")) << output;
    // Both refused runs were given this path, so neither may have created the file.
    EXPECT_FALSE (scratch.folder.getChildFile ("b.wav").exists());
}

TEST (RenderPlay, ALearnedControllerInTheMidiFileMovesItsParameterAtItsSample)
{
    Scratch scratch;
    // The two states differ in the learned controller alone, so a difference between the renders
    // comes from controller 74.
    const auto learned = writeState (scratch.folder, "learned.state", 74);
    const auto unlearned = writeState (scratch.folder, "plain.state", -1);
    // Controller 74 half a second in (tick 480, sample 24000 at 48 kHz).
    const auto midi = writeMidi (scratch.folder.getChildFile ("cc.mid"),
                                 {{0, juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100)},
                                  {480, juce::MidiMessage::controllerEvent (1, 74, 127)},
                                  {960, juce::MidiMessage::noteOff (1, 45)}});
    juce::String output;
    const auto moved = render ({midi.getFullPathName(), "--state", learned.getFullPathName()},
                               scratch.folder.getChildFile ("moved.wav"), output);
    ASSERT_FALSE (moved.empty()) << output;
    const auto still = render ({midi.getFullPathName(), "--state", unlearned.getFullPathName()},
                               scratch.folder.getChildFile ("still.wav"), output);
    ASSERT_EQ (moved.size(), still.size()) << output;
    // Looks for the first sample that isn't exactly equal. If the controller did nothing, the
    // search runs to the end and the check below fails as well.
    size_t first = 0;
    while (first < moved.size() && moved[first] == still[first])
        ++first;
    // Tick 480 is half a second, 24000 samples. An earlier difference would mean the change was
    // applied too soon, for instance at the start of an audio block, and a later one that it came
    // late.
    EXPECT_EQ (first, (size_t) 24000);
}
