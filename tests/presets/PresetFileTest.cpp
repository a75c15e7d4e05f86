// The program file: what it holds, what a later version's file gives, and what is refused.

#include "presets/PresetFile.h"
#include "PresetTestSupport.h"
#include "presets/FactoryData.h"
#include "presets/UntrustedXml.h"

#include <cstring>
#include <sys/stat.h>

using namespace morvel;

namespace
{
// Nothing is escaped here: attributes and children go in as given, so a caller passes finished
// XML, or broken XML on purpose.
juce::String presetDocument (const juce::String& rootAttributes, const juce::String& children = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MorvelOnePreset " + rootAttributes + ">" + children +
           "</MorvelOnePreset>";
}

// Built during static initialisation from stockPattern5Text, which the included header defines
// earlier in this translation unit, so that string already has its content.
const juce::String pattern5 = "<Pattern steps=\"" + juce::String (stockPattern5Text) + "\"/>";

// Compares the stored bytes instead of using ==, which would take 0.0 and -0.0 as equal and a NaN
// as different from itself.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

// One row: a document that must be accepted, and everything the reader must give for it.
struct GoodFile
{
    const char* what;
    juce::String text;
    juce::String name;
    // Compared as a whole map. An ID the document lacks, or whose value was dropped, must be
    // missing here too, because the reader does not fill in defaults.
    std::map<std::string, float> values;
    std::string pattern;
    // Empty when the reader has nothing to tell; otherwise the exact text, counts included.
    juce::String notice;
};

// One row: a document that must be refused, with the exact reason.
struct BrokenFile
{
    const char* what;
    juce::String text;
    juce::String failure;
};
} // namespace

TEST (PresetFileTest, GoodAndLaterVersionFilesReadWhatIsKnownAndSaySo)
{
    // 80 characters, so 16 more than the 64 that the row using it expects to be kept.
    const juce::String longName (juce::String::repeatedString ("N", 80));
    // The counts in the notices follow from the rows. "nan" and "0.5s" are the 2 values that are
    // not a number, while "-5" beside them is still read. In the format 2 row the 4 unknown items
    // are the attributes author and curve, the parameter warp_drive and the element Macro. Macro's
    // own id is not counted again, and cutoff is kept although it carries the unknown curve.
    const GoodFile files[] = {
        {"as written",
         presetDocument ("formatVersion=\"1\" name=\"MY LEAD\" category=\"LEAD\"",
                         "<Parameter id=\"cutoff\" value=\"1500.25\"/>" + pattern5),
         "MY LEAD",
         {{"cutoff", 1500.25f}},
         stockPattern5Text,
         ""},
        {"no pattern: stock pattern 0",
         presetDocument ("formatVersion=\"1\" name=\"A\""),
         "A",
         {},
         stockPattern0Text,
         ""},
        {"a value that is no finite number is left out",
         presetDocument ("formatVersion=\"1\" name=\"A\"", "<Parameter id=\"cutoff\" value=\"nan\"/>"
                                                           "<Parameter id=\"resonance\" value=\"0.5s\"/>"
                                                           "<Parameter id=\"osc2_semi\" value=\"-5\"/>"),
         "A",
         {{"osc2_semi", -5.0f}},
         stockPattern0Text,
         "2 value(s) not a number, defaults used"},
        {"a pattern that does not read",
         presetDocument ("formatVersion=\"1\" name=\"A\"", "<Pattern steps=\"9:9\"/>"),
         "A",
         {},
         stockPattern0Text,
         "pattern does not read, stock pattern used"},
        {"a name is cut at the bank's limit",
         presetDocument ("formatVersion=\"1\" name=\"" + longName + "\""),
         longName.substring (0, 64),
         {},
         stockPattern0Text,
         ""},
        {"a later version with unknown attributes, elements and IDs",
         presetDocument ("formatVersion=\"2\" name=\"NEW\" author=\"someone\"",
                         "<Parameter id=\"cutoff\" value=\"900\" curve=\"exp\"/>"
                         "<Parameter id=\"warp_drive\" value=\"1\"/>"
                         "<Macro id=\"m1\"/>" +
                             pattern5),
         "NEW",
         {{"cutoff", 900.0f}},
         stockPattern5Text,
         "written by a later version (format 2): read what this version knows, 4 unknown item(s) left out"},
        {"a later version with nothing unknown",
         presetDocument ("formatVersion=\"7\" name=\"NEW\""),
         "NEW",
         {},
         stockPattern0Text,
         "written by a later version (format 7): read what this version knows"},
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.what);
        const auto read = readPresetFileText (file.text);
        // Stops at a refused document, because the fields compared below mean nothing without a
        // successful read.
        ASSERT_TRUE (read.ok) << read.failure;
        EXPECT_EQ (read.preset.name, file.name);
        // Exact float comparison works here because 1500.25, -5 and 900 all have exact float
        // forms.
        EXPECT_EQ (read.preset.values, file.values);
        // Pattern bytes are compared as text, so a mismatch shows the steps in the failure output.
        EXPECT_EQ (patternText (read.preset.pattern), file.pattern);
        EXPECT_EQ (read.notice, file.notice);
    }
}

TEST (PresetFileTest, BrokenFilesAreRefusedWithOneLine)
{
    // Each row after the unreadable ones has a single reason to fail. The two wrong roots carry a
    // valid formatVersion, so only the root's name can refuse them, and the second shows that
    // upper and lower case matter. The version rows have the right root; a missing version, 0, a
    // fraction and a word all share one message, so nothing is rounded or guessed.
    const BrokenFile files[] = {
        {"empty", "", "not readable XML"},
        {"cut short", "<MorvelOnePreset formatVersion=\"1\" name=\"A\"><Parameter id=", "not readable XML"},
        {"a processing instruction inside", presetDocument ("formatVersion=\"1\"", "<?x?>text"),
         "not readable XML"},
        {"another root", "<MorvelOneUserBank formatVersion=\"1\"/>",
         "not a morvel one program file (the root is not <MorvelOnePreset>)"},
        {"the root in another case", "<morvelonepreset formatVersion=\"1\"/>",
         "not a morvel one program file (the root is not <MorvelOnePreset>)"},
        {"no version", presetDocument ("name=\"A\""),
         "no format version: formatVersion is not a whole number from 1"},
        {"version 0", presetDocument ("formatVersion=\"0\""),
         "no format version: formatVersion is not a whole number from 1"},
        {"version 1.5", presetDocument ("formatVersion=\"1.5\""),
         "no format version: formatVersion is not a whole number from 1"},
        {"version text", presetDocument ("formatVersion=\"one\""),
         "no format version: formatVersion is not a whole number from 1"},
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.what);
        const auto read = readPresetFileText (file.text);
        EXPECT_FALSE (read.ok);
        EXPECT_EQ (read.failure, file.failure);
        EXPECT_FALSE (read.failure.containsAnyOf ("\r\n"));
    }
}

// These refusals come from readPresetFile itself and depend on what the path is and on the raw
// bytes, before any question of XML.
TEST (PresetFileTest, FilesThatAreNoRegularTextFileAreRefused)
{
    ScratchFolder scratch;
    EXPECT_EQ (readPresetFile (scratch.folder.getChildFile ("missing.morvelpreset")).failure,
               "does not exist");
    EXPECT_EQ (readPresetFile (scratch.folder).failure, "not a regular file");
    const auto fifo = scratch.folder.getChildFile ("fifo.morvelpreset");
    // No process opens the other end, so an ordinary open for reading would wait here for ever.
    // The check has to look at the kind of file first.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (readPresetFile (fifo).failure, "not a regular file");

    // 1 MiB of spaces plus the root element goes past 1 MiB in total. The document is otherwise
    // well formed with a valid version, so the size alone is the reason. Only the start of the
    // message is compared, which leaves the exact limit open.
    const auto large = scratch.folder.getChildFile ("large.morvelpreset");
    large.replaceWithText (
        presetDocument ("formatVersion=\"1\"", juce::String::repeatedString (" ", 1024 * 1024)));
    EXPECT_TRUE (readPresetFile (large).failure.startsWith ("larger than")) << readPresetFile (large).failure;

    const auto binary = scratch.folder.getChildFile ("zero.morvelpreset");
    // The length is given because the zero byte in the middle would end a C string after "ab"; all
    // 5 bytes must reach the disk.
    binary.replaceWithData ("ab\0cd", 5);
    EXPECT_EQ (readPresetFile (binary).failure, "not a text file");
}

TEST (PresetFileTest, WrittenFileReadsBackBitForBit)
{
    ScratchFolder scratch;
    // The two bytes are É in UTF-8. The literal is split after them because a hex escape takes in
    // as many hex digits as follow, and the C of CHO is one. The quotes and angle brackets need
    // escaping inside an XML attribute, so the name tests that as well.
    Preset preset{juce::String (juce::CharPointer_UTF8 ("\xc3\x89"
                                                        "CHO \"LEAD\" <1>")),
                  "LEAD",
                  {},
                  stockPattern (5)};
    // A fraction of each parameter's range that moves on with every parameter, giving values with
    // long binary fractions that a short decimal form would not restore.
    float odd = 0.1f;
    for (const auto& spec : paramSpecs())
    {
        preset.values[spec.id] = spec.min + (spec.max - spec.min) * odd;
        // Keeps the fraction between 0.1 and 0.9, so each value lies inside its own range. From
        // 0.1 it goes to about 0.137, 0.188, 0.257, 0.352, 0.483 and 0.661; the next, 0.906, is
        // above 0.9 and wraps to 0.106.
        odd = std::nextafter (odd * 1.37f, 1.0f);
        if (odd > 0.9f)
            odd -= 0.8f;
    }
    preset.values["cutoff"] = 1.0e-7f + 25.0f;
    const auto file = scratch.folder.getChildFile ("p.morvelpreset");
    ASSERT_TRUE (writePresetFile (file, preset));

    const auto read = readPresetFile (file);
    ASSERT_TRUE (read.ok) << read.failure;
    // A file this version wrote itself must not cause any remark.
    EXPECT_EQ (read.notice, "");
    EXPECT_EQ (read.preset.name, preset.name);
    EXPECT_EQ (read.preset.category, "LEAD");
    EXPECT_EQ (patternText (read.preset.pattern), stockPattern5Text);
    // Equal sizes, together with every written ID being found below, prove that both maps hold the
    // same IDs.
    ASSERT_EQ (read.preset.values.size(), preset.values.size());
    for (const auto& [id, value] : preset.values)
        EXPECT_TRUE (sameBits (read.preset.values.at (id), value)) << id;

    // Looks at the document without the preset reader. A writer and a reader that agreed on a
    // wrong root or version would pass the round trip above, but not this.
    const auto document = parseUntrustedXmlFile (file);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "MorvelOnePreset");
    EXPECT_EQ (document->getStringAttribute ("formatVersion"), "1");
}

// The file name is the expected result: a seed starting with good_ must read, and one with another
// name must be refused. A new seed has to be named accordingly.
TEST (PresetFileTest, TheFuzzSeedsReadOrAreRefusedAsTheirNamesSay)
{
    const auto seeds = juce::File (MORVEL_TEST_FUZZ_CORPUS).getChildFile ("preset_file");
    const auto files = seeds.findChildFiles (juce::File::findFiles, false, "*.morvelpreset");
    // Without this, a wrong corpus path would give an empty list and the loop would pass without
    // checking anything.
    ASSERT_FALSE (files.isEmpty());
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        const auto read = readPresetFile (file);
        EXPECT_EQ (read.ok, file.getFileName().startsWith ("good_")) << read.failure;
    }
}
