// Clips written by another tool (mido, through Debian's python3-mido) read into patterns, and our own
// clips as that tool reads them.

#include "PatternTestSupport.h"
#include "patterns/PatternMidiClip.h"
#include "tests/support/UniqueScratchFolder.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace
{
juce::String runFixtureScript (const juce::StringArray& arguments)
{
    juce::StringArray command{MORVEL_TEST_PYTHON, MORVEL_TEST_FOREIGN_CLIPS_SCRIPT};
    command.addArray (arguments);
    juce::ChildProcess process;
    if (!process.start (command))
        return "could not start " + command.joinIntoString (" ");
    const auto output = process.readAllProcessOutput();
    return process.getExitCode() == 0 ? output : "failed: " + output;
}

class ForeignClips : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new juce::File (uniqueScratchFolder ("morvel-foreign-clips"));
        scriptOutput = new juce::String (runFixtureScript ({"write", folder->getFullPathName()}));
    }
    static void TearDownTestSuite()
    {
        folder->deleteRecursively();
        delete folder;
        delete scriptOutput;
    }

    static PatternClipReading read (const juce::String& name, int rate,
                                    std::optional<int> root = std::nullopt)
    {
        juce::MemoryBlock data;
        EXPECT_TRUE (folder->getChildFile (name + ".mid").loadFileAsData (data)) << *scriptOutput;
        return readPatternClip (data.getData(), data.getSize(), rate, root);
    }

    static inline juce::File* folder = nullptr;
    static inline juce::String* scriptOutput = nullptr;
};
} // namespace

TEST_F (ForeignClips, AreReadFromTheirNotes)
{
    struct Case
    {
        const char* file;
        int rate;
        std::optional<int> root;
        std::string pattern;
    };
    const Case cases[] = {
        // Type 1 at 96 ticks per beat: accent at 120 and none at 109, a legato overlap as a slide, a note
        // held over two empty steps as two ties, an offset beyond +24 limited; root the lowest note (34).
        {"type1_line", 3, std::nullopt, "3:2;1:2;5:14;1:9;7:5;5:5;1:5;0:0;1:2;3:24;0:0;0:0;1:0;0:0;0:0;0:0"},
        {"type1_line", 3, 36, "3:0;1:0;5:12;1:7;7:3;5:3;1:3;0:0;1:0;3:24;0:0;0:0;1:-2;0:0;0:0;0:0"},
        // Starts a third of a step off the grid land on the nearest step; zero-velocity note-ons end notes.
        {"loose_timing", 3, std::nullopt, steps ("1:0;1:2;0:0;0:0;3:5;0:0;1:0")},
        // The lowest of a chord counts; notes after the sixteenth step are left out.
        {"chord_and_beyond", 3, std::nullopt, steps ("1:0;0:0;0:0;0:0;0:0;1:24")},
        // Eighths in 3/4: the first bar is six eighths, its lowest note (45) the root.
        {"eighths", 1, std::nullopt, "1:2;0:0;1:12;0:0;0:0;1:0;0:0;1:-5;0:0;0:0;0:0;0:0;0:0;0:0;0:0;1:0"},
    };
    for (const auto& c : cases)
    {
        const auto reading = read (c.file, c.rate, c.root);
        ASSERT_TRUE (reading.pattern.has_value()) << c.file << ": " << reading.refusal;
        EXPECT_EQ (textOf (*reading.pattern), c.pattern) << c.file;
    }
}

TEST_F (ForeignClips, WithoutUsableNotesAreRefused)
{
    const std::pair<const char*, const char*> cases[] = {
        {"no_notes", "the MIDI file holds no notes"},
        {"late_notes", "the MIDI file holds no notes in the pattern's 16 steps"},
        {"cut_off", "the MIDI file is cut off"},
    };
    for (const auto& [file, refusal] : cases)
    {
        const auto reading = read (file, 3);
        EXPECT_FALSE (reading.pattern.has_value()) << file;
        EXPECT_EQ (reading.refusal, refusal) << file;
    }
}

TEST (OurClipsElsewhere, AnotherToolReadsTheNotesTempoMeterAndPatternText)
{
    const auto folder = uniqueScratchFolder ("morvel-our-clip");
    const auto file = folder.getChildFile ("pattern.mid");
    PatternClipSettings settings;
    settings.bpm = 140.0;
    const auto clip = writePatternClip (patternFromText (steps ("3:0;5:12;1:0")), settings);
    ASSERT_TRUE (file.replaceWithData (clip.getData(), clip.getSize()));

    const auto dump =
        juce::StringArray::fromLines (runFixtureScript ({"dump", file.getFullPathName()}).trim());
    folder.deleteRecursively();
    ASSERT_GE (dump.size(), 7) << dump.joinIntoString ("\n");
    EXPECT_EQ (dump[0], "type 0 tracks 1 ticks 480");
    EXPECT_EQ (dump[1], "tempo 428571");
    EXPECT_EQ (dump[2], "time_signature 4/4");
    const auto expectedText = juce::String ("morvel one pattern v1 ");
    ASSERT_TRUE (dump[3].startsWith ("sequencer_specific 7d")) << dump[3];
    juce::MemoryBlock hex;
    hex.loadFromHexString (dump[3].fromFirstOccurrenceOf ("7d", false, false));
    const auto text = hex.toString();
    EXPECT_TRUE (text.startsWith (expectedText)) << text;
    EXPECT_TRUE (text.endsWith (steps ("3:0;5:12;1:0"))) << text;
    EXPECT_EQ (dump[4], "note 0 66 48 127");
    EXPECT_EQ (dump[5], "note 120 250 60 100"); // slides into the next note
    EXPECT_EQ (dump[6], "note 240 306 48 100");
    EXPECT_EQ (dump[dump.size() - 1], "end 1920");
}
