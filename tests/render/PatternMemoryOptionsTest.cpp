// The renderer's pattern memory options run as a user runs them: malformed values refused with one line,
// a state saved after every option, and a selection key in a MIDI file landing on the bar line as a chain
// would play it.

#include "../support/UniqueScratchFolder.h"
#include "engine/sequencer/PatternGenerator.h"
#include "processor/MorvelOneAudioProcessor.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace
{
// Starts the renderer executable as a child process and judges it by its exit code, its printed
// text and the files it leaves. The tests work in the fixture's scratch folder, which is deleted
// afterwards, and get a Run back for each command line. Saved states are checked by loading them
// into a processor built in the test. Expected patterns come from generatePattern with the same
// seed, so the command line and the engine are held to one result.
struct Run
{
    // Stays -1 when the process cannot be started, which matches neither the 0 nor the 2 the tests
    // expect.
    int exitCode = -1;
    juce::String output;
};

Run render (juce::StringArray args)
{
    juce::StringArray command{MORVEL_RENDER_EXE};
    command.addArray (args);
    juce::ChildProcess process;
    Run run;
    if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    // Output is drained before the wait: a child that fills the pipe stops until it is read, and
    // waiting first could then last the full 120000 ms.
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

/** A type-1 file at 480 ticks per beat: note events as (beat, on, key). */
juce::File midiFile (const juce::File& folder, const char* name,
                     std::vector<std::tuple<double, bool, int>> notes)
{
    juce::MidiMessageSequence track;
    for (const auto& [beat, on, key] : notes)
        track.addEvent (on ? juce::MidiMessage::noteOn (1, key, (juce::uint8) 100)
                           : juce::MidiMessage::noteOff (1, key),
                        beat * 480.0);
    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (track);
    const auto target = folder.getChildFile (name);
    // FileOutputStream appends to a file that already exists, so an old one has to go first.
    target.deleteFile();
    juce::FileOutputStream out (target);
    file.writeTo (out);
    return target;
}

struct RenderPatternMemory : ::testing::Test
{
    // Declared first, so JUCE is initialised before the folder is made and shut down after it;
    // processors built in a test body are gone before either.
    juce::ScopedJuceInitialiser_GUI framework;
    juce::File folder = uniqueScratchFolder ("morvel-render-patterns");
    ~RenderPatternMemory() override { folder.deleteRecursively(); }
};
} // namespace

TEST_F (RenderPatternMemory, MalformedValuesAreRefusedWithOneLine)
{
    const auto out = folder.getChildFile ("x.wav").getFullPathName();
    // Each message is the text after the program's error prefix. D17 is one past D16, and
    // 18446744073709551616 is 2^64, one more than an unsigned 64-bit seed can hold.
    const std::vector<std::pair<juce::StringArray, juce::String>> cases{
        {{"--pattern", "E1"}, "--pattern: not a pattern slot: 'E1' (A1 to D16)"},
        {{"--pattern", "a01"}, "--pattern: not a pattern slot: 'a01' (A1 to D16)"},
        {{"--pattern-slot", "D17"}, "--pattern-slot: not a pattern slot: 'D17' (A1 to D16)"},
        {{"--chain", "A1 B2,"}, "--chain: not a pattern slot in the chain: \"B2,\" (A1 to D16)"},
        {{"--chain", "   "}, "--chain: a chain names 1 to 64 pattern slots (\"A1 A1 A2 B5\")"},
        {{"--generate-pattern", "-3"},
         "--generate-pattern: the seed is a whole number 0 to 18446744073709551615, not '-3'"},
        {{"--generate-pattern", "18446744073709551616"},
         "--generate-pattern: the seed 18446744073709551616 is above 18446744073709551615"},
        {{"--generator", "density=0.7,scale=ionian"},
         "--generator: no scale \"ionian\" (chromatic, minor, phrygian, dorian, blues, major-pentatonic, "
         "minor-pentatonic, harmonic-minor)"},
        {{"--pattern-keys", "yes"}, "--pattern-keys: on or off, not 'yes'"},
        {{"--pattern"}, "--pattern needs a value"},
    };
    for (const auto& [args, message] : cases)
    {
        // The output option goes first because the last row ends in a bare --pattern, which must
        // have nothing after it that could serve as its value.
        juce::StringArray withOutput{"-o", out};
        withOutput.addArray (args);
        const auto run = render (withOutput);
        EXPECT_EQ (run.exitCode, 2) << args.joinIntoString (" ");
        // The whole captured output is compared, stdout and stderr together, so a second line of
        // any kind fails.
        EXPECT_EQ (run.output.trimEnd(), "morvel-render: error: " + message) << args.joinIntoString (" ");
        EXPECT_FALSE (folder.getChildFile ("x.wav").exists());
    }
}

TEST_F (RenderPatternMemory, SaveStateWritesTheStateAfterEveryOptionWithoutARender)
{
    const auto state = folder.getChildFile ("prepared.state");
    // The order matters: the first --generate-pattern stands before any --pattern, the second
    // comes after B2 was chosen and --generator changed the settings.
    const auto run =
        render ({"--program", "9", "--set", "arp_on=on", "--generate-pattern", "42", "--pattern", "B2",
                 "--generator", "density=0.9,scale=dorian", "--generate-pattern", "7", "--chain", "B2 A1 A1",
                 "--pattern-keys", "on", "--save-state", state.getFullPathName()});
    ASSERT_EQ (run.exitCode, 0) << run.output;
    juce::MemoryBlock blob;
    ASSERT_TRUE (state.loadFileAsData (blob));

    MorvelOneAudioProcessor restored{folder};
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    PatternGeneratorSettings settings;
    // An empty string means the text was parsed. The settings are then those of the command line,
    // so seed 7 must yield the same steps here.
    ASSERT_EQ (parsePatternGeneratorSettings ("density=0.9,scale=dorian", settings), "");
    // Both generators wrote into B2 (the first into the first --pattern after it), the later one last.
    EXPECT_EQ (restored.patternMemory.slotSteps (*parsePatternSlot ("B2")),
               generatePattern (7, settings).steps);
    // Slot 0 is A1, which neither generator was aimed at, so it still holds the pattern of program
    // 9.
    EXPECT_EQ (restored.patternMemory.slotSteps (0), restored.presetManager.getPreset (9).pattern);
    EXPECT_EQ (patternChainToString (restored.patternMemory.chain()), "B2 A1 A1");
    EXPECT_TRUE (restored.patternMemory.chainOn());
    EXPECT_EQ (restored.patternMemory.playingSlot(), *parsePatternSlot ("B2"));
    EXPECT_TRUE (restored.patternKeys.settings().enabled);
    EXPECT_EQ (restored.getCurrentProgram(), 9);
    EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
}

TEST_F (RenderPatternMemory, ASelectionKeyInTheFileLandsOnTheBarLineAsAChainPlays)
{
    // Key 48 held for two bars of 1/16 steps; key 1 (A2) in the middle of the first bar.
    const auto withKey =
        midiFile (folder, "keys.mid", {{0.0, true, 48}, {1.5, true, 1}, {1.6, false, 1}, {7.9, false, 48}});
    const auto plain = midiFile (folder, "plain.mid", {{0.0, true, 48}, {7.9, false, 48}});
    // Fills A2 from seed 5, then A1 from seed 6, and ends on A1 so that playing starts there. The
    // MIDI files carry no tempo, which by the standard means 120 BPM, the same as arp_bpm, so the
    // beats agree for both values of arp_sync.
    const juce::StringArray common{"--set",
                                   "arp_on=on",
                                   "--set",
                                   "arp_pattern=on",
                                   "--set",
                                   "arp_rate=1/16",
                                   "--set",
                                   "arp_bpm=120",
                                   "--pattern",
                                   "A2",
                                   "--generate-pattern",
                                   "5",
                                   "--pattern",
                                   "A1",
                                   "--generate-pattern",
                                   "6",
                                   "--sample-format",
                                   "float32",
                                   "--tail",
                                   "1"};
    for (const char* sync : {"off", "on"})
    {
        auto keyed = common;
        keyed.addArray ({withKey.getFullPathName(), "--set", juce::String ("arp_sync=") + sync,
                         "--pattern-keys", "on", "-o", folder.getChildFile ("keyed.wav").getFullPathName()});
        auto chained = common;
        chained.addArray ({plain.getFullPathName(), "--set", juce::String ("arp_sync=") + sync, "--chain",
                           "A1 A2", "-o", folder.getChildFile ("chained.wav").getFullPathName()});
        // Stays on A1 for both bars: the control that shows a change of slot can be heard at all.
        auto alone = common;
        alone.addArray ({plain.getFullPathName(), "--set", juce::String ("arp_sync=") + sync, "-o",
                         folder.getChildFile ("alone.wav").getFullPathName()});
        for (const auto& args : {keyed, chained, alone})
        {
            const auto run = render (args);
            ASSERT_EQ (run.exitCode, 0) << run.output;
        }
        juce::MemoryBlock a, b, c;
        folder.getChildFile ("keyed.wav").loadFileAsData (a);
        folder.getChildFile ("chained.wav").loadFileAsData (b);
        folder.getChildFile ("alone.wav").loadFileAsData (c);
        // Files that failed to load would be empty blocks and compare equal, so a real size is
        // required first.
        EXPECT_GT (a.getSize(), 100000u);
        // Equal bytes mean that key 1 changed the slot at the bar line, not at beat 1.5 where it
        // was pressed, and added no sound of its own.
        EXPECT_TRUE (a == b) << "arp_sync " << sync;
        EXPECT_FALSE (a == c) << "arp_sync " << sync;
    }
}

TEST_F (RenderPatternMemory, PatternSlotPointsExportAndImportAtASlotAndLeavesThePlayingOne)
{
    const auto clip = folder.getChildFile ("b2.mid");
    // A1 is chosen last, so B2 is not the playing slot and the export has to follow
    // --pattern-slot.
    const auto exported = render ({"--pattern", "B2", "--generate-pattern", "3", "--pattern", "A1",
                                   "--pattern-slot", "B2", "--export-pattern", clip.getFullPathName()});
    ASSERT_EQ (exported.exitCode, 0) << exported.output;
    // No --generator was given, so default settings must reproduce the steps of seed 3.
    PatternGeneratorSettings settings;
    AcidPattern generated;
    generated.store (generatePattern (3, settings).steps);
    EXPECT_TRUE (exported.output.contains ("pattern " + juce::String (patternToString (generated))))
        << exported.output;

    const auto state = folder.getChildFile ("imported.state");
    const auto imported = render ({"--program", "4", "--pattern-slot", "C3", "--import-pattern",
                                   clip.getFullPathName(), "--save-state", state.getFullPathName()});
    ASSERT_EQ (imported.exitCode, 0) << imported.output;
    juce::MemoryBlock blob;
    ASSERT_TRUE (state.loadFileAsData (blob));
    MorvelOneAudioProcessor restored{folder};
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    // The steps have been through a MIDI clip and a saved state and must come back unchanged.
    EXPECT_EQ (restored.patternMemory.slotSteps (*parsePatternSlot ("C3")), generated.load());
    EXPECT_EQ (restored.patternMemory.playingSlot(), 0);
    EXPECT_EQ (restored.acidPattern.load(), restored.presetManager.getPreset (4).pattern);
}
