// The renderer's pattern clip options run as a user runs them: what the written clip holds after
// program, state, --set and an imported clip, in that order, and its tempo.

#include "../support/UniqueScratchFolder.h"
#include "patterns/PatternMidiClip.h"
#include "presets/FactoryData.h"
#include "processor/MorvelOneAudioProcessor.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace
{
// Both sides of a comparison go through this text form, so a failed check prints readable
// patterns, and the same text can be looked for in the renderer's own output.
juce::String patternText (const PatternBytes& bytes)
{
    AcidPattern pattern;
    pattern.store (bytes);
    return juce::String (patternToString (pattern));
}

struct ClipRun
{
    // Stays -1 when the process can't be started, so a caller that expects 0 fails there.
    int exitCode = -1;
    juce::String output;
    juce::MemoryBlock clip;
};

ClipRun exportWith (const juce::File& folder, juce::StringArray args)
{
    const auto out = folder.getChildFile ("out.mid");
    // The cases share out.mid; without this a run that wrote nothing would be judged by the clip
    // of the run before it.
    out.deleteFile();
    juce::StringArray command{MORVEL_RENDER_EXE};
    command.addArray (args);
    command.addArray ({"--export-pattern", out.getFullPathName()});
    juce::ChildProcess process;
    ClipRun run;
    if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    // Reads to the end of the output before waiting: a child that fills its pipe blocks until
    // someone reads it, and the wait would then run to its limit.
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = (int) process.getExitCode();
    out.loadFileAsData (run.clip);
    return run;
}

// Takes the first tempo event of track 0 and rounds it back to whole microseconds. Returns -1 for
// bytes that don't read as a MIDI file and 0 for a track without a tempo, so neither can match an
// expected value.
int microsPerBeat (const juce::MemoryBlock& clip)
{
    juce::MemoryInputStream in (clip, false);
    juce::MidiFile file;
    if (!file.readFrom (in))
        return -1;
    for (const auto* event : *file.getTrack (0))
        if (event->message.isTempoMetaEvent())
            return juce::roundToInt (event->message.getTempoSecondsPerQuarterNote() * 1.0e6);
    return 0;
}
} // namespace

TEST (RenderPatternClips, ProgramThenStateThenSetThenTheImportedClip)
{
    // Has to exist before the processor below is built and outlive it, since JUCE's message system
    // is set up here.
    juce::ScopedJuceInitialiser_GUI framework;
    const auto folder = uniqueScratchFolder ("morvel-render-clips");
    const auto stateFile = folder.getChildFile ("state.bin");
    const auto clipFile = folder.getChildFile ("in.mid");
    {
        MorvelOneAudioProcessor processor (folder);
        processor.acidPattern.store (stockPattern (4));
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));
    }
    const auto clip = writePatternClip (stockPattern (7), PatternClipSettings{});
    ASSERT_TRUE (clipFile.replaceWithData (clip.getData(), clip.getSize()));

    struct Case
    {
        const char* what;
        juce::StringArray args;
        PatternBytes pattern;
        int microsPerBeat;
    };
    // Program 13 brings pattern 8, the state holds 4 and the clip 7, so the pattern found tells
    // which source won. The tempo is 60000000 / BPM: 90 gives 666667, 150 gives 400000, and 500000
    // is 120 BPM, where no tempo is passed.
    const Case cases[] = {
        {"the program's pattern at the host tempo",
         {"--program", "13", "--tempo", "90"},
         stockPattern (8),
         666667},
        {"the state's pattern over the program's",
         {"--program", "13", "--state", stateFile.getFullPathName()},
         stockPattern (4),
         500000},
        {"the imported clip over the state's",
         {"--program", "13", "--state", stateFile.getFullPathName(), "--import-pattern",
          clipFile.getFullPathName()},
         stockPattern (7),
         500000},
        {"arp_bpm without a host transport",
         {"--program", "13", "--no-transport", "--set", "arp_bpm=150"},
         stockPattern (8),
         400000},
    };
    for (const auto& c : cases)
    {
        const auto run = exportWith (folder, c.args);
        ASSERT_EQ (run.exitCode, 0) << c.what << ": " << run.output;
        const auto reading = readPatternClip (run.clip.getData(), run.clip.getSize(), 3);
        ASSERT_TRUE (reading.pattern.has_value()) << c.what << ": " << reading.refusal;
        EXPECT_EQ (patternText (*reading.pattern), patternText (c.pattern)) << c.what;
        // The renderer must also report the pattern it wrote, so its message is held to the same
        // text as the clip.
        EXPECT_TRUE (run.output.contains ("pattern " + patternText (c.pattern)))
            << c.what << ": " << run.output;
        EXPECT_EQ (microsPerBeat (run.clip), c.microsPerBeat) << c.what;
    }
    folder.deleteRecursively();
}
