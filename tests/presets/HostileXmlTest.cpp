// XML from outside (a state blob in a project, a damaged bank file) is read in time bounded by its
// length: texts the framework's reader would loop on, expand without bound or recurse through are
// refused with the usual rules, and our own documents still load.

#include "../support/ReturnsWithin.h"
#include "PresetTestSupport.h"
#include "patterns/PatternLibraryFile.h"
#include "presets/Favourites.h"
#include "presets/UntrustedXml.h"
#include "presets/UserBankFile.h"
#include "processor/StateBlob.h"
#include "processor/midi/MidiLearnDefaultFile.h"

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

using namespace morvel;

namespace
{
using HostileXmlTest = ProcessorWithScratchBank;

// The build passes in this folder. The tests below read its state and bank subfolders and stop
// with an assertion when a seed file cannot be read, so a wrong path is not taken for a pass.
const juce::File seeds{MORVEL_TEST_FUZZ_CORPUS};

// Wraps text in the binary layout that setStateInformation is given: two 4-byte ints, the UTF-8
// text and a zero byte. The stored length counts the zero byte, so "<a/>" is stored with length 5
// in a blob of 13 bytes.
juce::MemoryBlock stateBlob (const juce::String& xml)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) xml.getNumBytesAsUTF8() + 1);
    out << xml;
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Built as std::string: appending to a juce::String grows it by what is appended, quadratic here.
juce::String nested (int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

// An instruction followed by text inside an element. The tests use it as bare text, as a state and
// as a whole bank file.
const char* const smallestHang = "<a><?x?>b</a>";

/** `<a>/>` n times and the closing tags: n levels whose text looks like closing tags to a counter. */
juce::String slashText (int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>/>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

/** The same, n levels inside a root element, as the document a reader of ours expects. */
juce::String deepDocument (const juce::String& root, int depth)
{
    // The root is level 1, so the document is depth + 1 levels deep: 20000 gives 20001.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">" + slashText (depth) + "</" + root +
           ">";
}
} // namespace

// Many refused texts have a readable neighbour in the table, so a guard that refuses too much
// fails here as surely as one that lets too much through.
TEST (UntrustedXml, RefusesWhatTheFrameworkCannotReadInBoundedTime)
{
    struct Case
    {
        const char* what;
        juce::String text;
        // The answer expected of both functions: isSafeForXmlReader returns it, and
        // parseUntrustedXml gives a document exactly when it is true.
        bool readable;
    };
    // Depth cases sit right at the boundary. In "an empty element past the limit" the first
    // replaced pair of closing tags puts <b/> inside the innermost <a>, at level
    // maxUntrustedXmlDepth + 1. The cases with "/>" in attributes, comments or CDATA repeat it on
    // each level, so a counter that took it for a closing tag would see almost no depth. The
    // literals with \xc0\xbc break before the letter a because a hex escape takes in all hex
    // digits that follow, and the a would become part of it.
    const std::vector<Case> cases{
        {"the smallest loop", smallestHang, false},
        {"instruction between elements",
         "<?xml version=\"1.0\"?><PARAMETERS><?pi data?><PARAM id=\"x\" value=\"1\"/></PARAMETERS>", false},
        {"instruction before the declaration", "<?pi?><?xml version=\"1.0\"?><a/>", false},
        {"instruction after the declaration", "<?xml version=\"1.0\"?><?pi?><a/>", false},
        {"instruction after the root", "<a/><?pi?>", false},
        {"a second declaration", "<?xml version=\"1.0\"?><a><?xml version=\"1.0\"?>b</a>", false},
        {"document type with entities", "<!DOCTYPE a [<!ENTITY x \"&x;&x;\">]><a>&x;</a>", false},
        {"document type inside an element", "<a><!DOCTYPE a></a>", false},
        {"nesting past the limit", nested (maxUntrustedXmlDepth + 1), false},
        {"nesting at the limit", nested (maxUntrustedXmlDepth), true},
        {"an empty element past the limit",
         nested (maxUntrustedXmlDepth).replace ("</a></a>", "<b/></a></a>"), false},
        {"closing-tag text past the limit", slashText (maxUntrustedXmlDepth + 1), false},
        {"closing-tag text at the limit", slashText (maxUntrustedXmlDepth), true},
        {"closing-tag text in attributes past the limit",
         nested (maxUntrustedXmlDepth + 1).replace ("<a>", "<a x=\"/>\" y='/>'>"), false},
        {"comments and CDATA do not close",
         nested (maxUntrustedXmlDepth + 1).replace ("<a>", "<a><!--/>--><![CDATA[</a>]]>"), false},
        {"declaration, comment and CDATA",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c --><a x=\"1\">"
         "<![CDATA[text]]><b/></a>",
         true},
        {"instruction inside an attribute", "<a name=\"<?x?>\" other='<?y?>'>b</a>", true},
        {"instruction inside a comment", "<a><!-- <?x?> -->b</a>", true},
        {"instruction inside CDATA", "<a><![CDATA[<?x?>]]>b</a>", true},
        {"markup in a value of the other quote", "<a x='\"><b>' y=\"'><c>\"/>", true},
        {"escaped markup in values", "<a name=\"&lt;?x?&gt;\">&lt;?y?&gt;</a>", true},
        {"every kind of reference", "<a x=\"&amp;&quot;&apos;&#233;&#x1F600;&#1;\">&lt;&gt;&#10;</a>", true},
        {"no declaration", "<PARAMETERS presetIndex=\"3\"/>", true},
        {"white space and comments around the root", " \n<!-- a --> <a/> <!-- b -->\n", true},
        {"cut off in the last closing tag", "<a><b/></a", true},
        {"cut off inside the content", "<a><b/>", false},
        {"cut off inside a comment", "<a><!-- ", false},
        {"cut off inside a value", "<a x=\"1", false},
        {"text after the root", "<a/>b", false},
        {"text before the root", "b<a/>", false},
        {"nothing", "", false},
        {"a reference without its semicolon", "<a x=\"&#x\" y=\"><a><a>\">", false},
        {"an unknown entity", "<a>&lt;a&b;</a>", false},
        {"a reference to no character", "<a>&#0;</a>", false},
        {"a reference past the last character", "<a>&#x110000;</a>", false},
        {"a reference to a surrogate, as the framework writes one", "<a>&#xD800;</a>", true},
        {"a longer form of <",
         juce::String::fromUTF8 ("<r>\xc0\xbc"
                                 "a>\xc0\xbc"
                                 "a></r>"),
         false},
        {"a longer form of -", juce::String::fromUTF8 ("<r><!-- \xe0\x80\xad-> <a> --></r>"), false},
        {"a byte-order mark the string kept", juce::String::fromUTF8 ("\xef\xbb\xbf<a/>"), false},
        {"letters beyond ASCII",
         juce::String::fromUTF8 ("<a x=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\">\xc3\xa9</a>"), true},
        {"too many digits", "<a>&#0000000000065;</a>", false},
        {"a name starting with a digit", "<1a/>", false},
        {"a name the framework ends earlier", juce::String::fromUTF8 ("<a\xc3\xa9 x=\"<b>\"/>"), false},
        {"a stray <", "<a>< b</a>", false},
        {"an attribute without a value", "<a x/>", false},
        {"an unquoted value", "<a x=1/>", false},
        {"attributes without space between", "<a x=\"1\"y=\"2\"/>", false},
    };
    for (const auto& c : cases)
    {
        // The guard is asked on its own first, so a failure shows whether it misjudged the text or
        // whether the parser disagreed with it.
        EXPECT_EQ (isSafeForXmlReader (c.text), c.readable) << c.what;
        returnsWithin (std::chrono::seconds (1), c.what,
                       [&] { EXPECT_EQ (parseUntrustedXml (c.text) != nullptr, c.readable) << c.what; });
    }
}

TEST (UntrustedXml, DeepTextsAreRefusedAtOnce)
{
    // The texts are built in the loop header, outside the timed call, so the two seconds cover
    // parsing alone. At 200000 levels slashText is 9 bytes a level, about 1.8 MB.
    for (const int depth : {6000, 20000, 200000})
        for (const auto& text : {slashText (depth), nested (depth), deepDocument ("PARAMETERS", depth)})
            returnsWithin (std::chrono::seconds (2), "depth " + std::to_string (depth),
                           [&] { EXPECT_EQ (parseUntrustedXml (text), nullptr) << depth; });
}

TEST (UntrustedXml, DepthIsCountedFromTheGivenLimit)
{
    // The limit is inclusive: with 10 given, ten levels pass and the eleventh is refused.
    EXPECT_TRUE (isSafeForXmlReader (nested (10), 10));
    EXPECT_FALSE (isSafeForXmlReader (nested (11), 10));
    // The table above accepts this same text under the default limit, so only the smaller limit
    // passed here can refuse it.
    EXPECT_FALSE (isSafeForXmlReader (nested (maxUntrustedXmlDepth), maxUntrustedXmlDepth - 2));
}

TEST_F (HostileXmlTest, HostileStateBlobsReturnAtOnceAndChangeNothing)
{
    // Program 46 and cutoff 321 differ from what the second blob carries (presetIndex 3, cutoff
    // 5000), so a state applied even in part would change the saved bytes.
    processor->setCurrentProgram (46);
    setParameter (*processor, "cutoff", 321.0f);
    juce::MemoryBlock before;
    processor->getStateInformation (before);

    // The second blob would be a plausible state but for the instruction and text before its
    // PARAM; nothing of it may be applied, not even the attribute that comes before the
    // instruction.
    std::vector<std::pair<juce::String, juce::MemoryBlock>> blobs{
        {"smallest loop", stateBlob (smallestHang)},
        {"loop inside the state",
         stateBlob ("<?xml version=\"1.0\"?><PARAMETERS presetIndex=\"3\"><?x?>b<PARAM id=\"cutoff\" "
                    "value=\"5000.0\"/></PARAMETERS>")},
    };
    juce::MemoryBlock seed;
    ASSERT_TRUE (seeds.getChildFile ("state/xml_hang_state_1.bin").loadFileAsData (seed));
    blobs.emplace_back ("project seed", seed);

    // One processor takes the blobs in turn and is compared with the same saved state after each,
    // so the first mismatch names the blob that caused it.
    for (const auto& [what, blob] : blobs)
    {
        // The blob gets a name of its own in the capture because C++17 does not let a lambda
        // capture a structured binding directly.
        returnsWithin (std::chrono::seconds (1), what,
                       [&, &input = blob]
                       { processor->setStateInformation (input.getData(), (int) input.getSize()); });
        juce::MemoryBlock after;
        processor->getStateInformation (after);
        EXPECT_EQ (after, before) << what;
    }

    // A state this plug-in wrote still restores exactly.
    const auto fresh = freshInstance();
    // Refusing all states would also pass the loop above; this restore into a new instance rules
    // that out.
    fresh->setStateInformation (before.getData(), (int) before.getSize());
    juce::MemoryBlock restored;
    fresh->getStateInformation (restored);
    EXPECT_EQ (restored, before);
}

TEST_F (HostileXmlTest, DeepStatesAreRefusedAndChangeNothing)
{
    processor->setCurrentProgram (12);
    juce::MemoryBlock before;
    processor->getStateInformation (before);

    // PARAMETERS itself is a level, so nested (maxUntrustedXmlDepth) inside it reaches exactly one
    // past the limit, while the first blob has 20001 levels.
    std::vector<std::pair<std::string, juce::MemoryBlock>> blobs{
        {"20,000 levels of closing-tag text", stateBlob (deepDocument ("PARAMETERS", 20000))},
        {"200,000 plain levels", stateBlob ("<PARAMETERS>" + nested (200000) + "</PARAMETERS>")},
        {"one level past the limit",
         stateBlob ("<PARAMETERS>" + nested (maxUntrustedXmlDepth) + "</PARAMETERS>")},
    };
    juce::MemoryBlock seed;
    ASSERT_TRUE (seeds.getChildFile ("state/st_deep_compact_6000.bin").loadFileAsData (seed));
    blobs.emplace_back ("the 6,000-level regression", seed);

    for (const auto& [what, blob] : blobs)
    {
        // The time limit covers the whole restore, not only the parse, so slow work on the text
        // before it is refused would count too.
        returnsWithin (std::chrono::seconds (2), what,
                       [&, &input = blob]
                       { processor->setStateInformation (input.getData(), (int) input.getSize()); });
        juce::MemoryBlock after;
        processor->getStateInformation (after);
        EXPECT_EQ (after, before) << what;
    }
}

// Whatever is accepted once must survive saving: if the saved form were refused, the project would
// not restore its sound the next time it is opened.
TEST_F (HostileXmlTest, AnAcceptedStateIsSavedInAFormTheGuardAcceptsAgain)
{
    juce::MemoryBlock written;
    processor->getStateInformation (written);
    // Takes the text out of the layout stateBlob builds: skip the 8 bytes of the two ints and
    // leave out the final zero, 9 in all. A blob of 109 bytes holds 100 bytes of text.
    const auto ours = juce::String::fromUTF8 (static_cast<const char*> (written.getData()) + 8,
                                              (int) written.getSize() - 9);
    // Adds the child as the last one in the root. It relies on the root having a closing tag; in a
    // self-closing root nothing would be replaced and the case would test the plain state again.
    const auto withChild = [&ours] (const juce::String& child)
    { return ours.replace ("</PARAMETERS>", child + "</PARAMETERS>"); };
    // Levels start at 2 because PARAMETERS is level 1, so the innermost KEPT lies exactly at
    // maxUntrustedXmlDepth. One more would make the input itself refused.
    juce::String deepest;
    for (int level = 2; level <= maxUntrustedXmlDepth; ++level)
        deepest << "<KEPT level=\"" << level << "\">";
    for (int level = 2; level <= maxUntrustedXmlDepth; ++level)
        deepest << "</KEPT>";

    // Values hold markup both escaped and raw, since raw markup in quotes is allowed on input but
    // may be written differently on output.
    const std::vector<std::pair<std::string, juce::String>> states{
        {"ours", ours},
        {"an unknown child nested to the limit", withChild (deepest)},
        {"markup in unknown values",
         withChild ("<KEPT a=\"&lt;?x?&gt;&lt;b&gt;\" b='<?y?></c>' c=\"'&quot;\"/>")},
        {"comments, CDATA and text", withChild ("<!-- <?x?> --><![CDATA[<?y?></z>]]>text<KEPT/>")},
        {"references to every kind of character",
         withChild ("<KEPT a=\"&#1;&#9;&#233;&#x1F600;&#65533;\"/>")},
    };
    for (const auto& [what, text] : states)
    {
        // Without this the checks below could pass on a text that was refused and left the new
        // instance at its defaults.
        ASSERT_TRUE (isSafeForXmlReader (text)) << what;
        const auto restoring = freshInstance();
        const auto blob = stateBlob (text);
        restoring->setStateInformation (blob.getData(), (int) blob.getSize());
        juce::MemoryBlock saved;
        restoring->getStateInformation (saved);
        // The saved blob goes through the state reader itself, so a null here means the plug-in
        // could not read its own output.
        ASSERT_NE (readStateXml (saved.getData(), (int) saved.getSize()), nullptr) << what;

        // And what the saved state restores to is saved the same.
        const auto again = freshInstance();
        // The comparison is between two saves, not with the input text, because the first save may
        // format or escape the same content in another way.
        again->setStateInformation (saved.getData(), (int) saved.getSize());
        juce::MemoryBlock savedAgain;
        again->getStateInformation (savedAgain);
        EXPECT_EQ (savedAgain, saved) << what;
    }
}

TEST_F (HostileXmlTest, DeepFilesInTheUserFolderAreRefusedAndKept)
{
    // The line ending is given because the framework's default of "\r\n" would alter the newline
    // after the declaration, and the comparison with the original text below would fail.
    const auto write = [] (const juce::File& file, const juce::String& text)
    { ASSERT_TRUE (file.replaceWithText (text, false, false, "\n")); };
    const auto& folder = scratch.folder;
    // The pattern library must stay last: the final check takes its text with files.back().
    const std::vector<std::pair<juce::File, juce::String>> files{
        {scratch.bankFile(), deepDocument ("MorvelOneUserBank", 20000)},
        {midiLearnDefaultFile (folder), deepDocument (MidiLearn::xmlTag, 20000)},
        {favouritesFile (folder), deepDocument ("MorvelOneFavourites", 20000)},
        {userPatternLibraryFile (folder), deepDocument ("MorvelOnePatternLibrary", 20000)},
    };
    // The files have to be in place before the instance is made, as it reads the folder while it
    // is constructed.
    for (const auto& [file, text] : files)
        write (file, text);

    std::unique_ptr<MorvelOneAudioProcessor> fresh;
    returnsWithin (std::chrono::seconds (5), "a processor over deep files", [&] { fresh = freshInstance(); });
    for (int slot = 0; slot < 100; ++slot)
        EXPECT_TRUE (fresh->presetManager.getPreset (100 + slot).values.empty());
    // No XML means no controller mapping was taken from the deep default file.
    EXPECT_EQ (fresh->midiLearn.toXml(), nullptr);
    returnsWithin (std::chrono::seconds (2), "favourites",
                   [&] { EXPECT_TRUE (readFavourites (favouritesFile (folder)).empty()); });
    returnsWithin (std::chrono::seconds (2), "patterns",
                   [&] { EXPECT_TRUE (readUserPatterns (userPatternLibraryFile (folder)).empty()); });
    // The instance is destroyed before the files are compared, so a write made on the way out
    // would be caught as well.
    fresh.reset();
    for (const auto& [file, text] : files)
        EXPECT_EQ (file.loadFileAsString(), text) << file.getFileName() << " must be kept as it was";

    // A save into the pattern library keeps the deep file aside, byte for byte.
    returnsWithin (std::chrono::seconds (2), "a save into the patterns",
                   [&]
                   { EXPECT_TRUE (saveUserPattern (userPatternLibraryFile (folder), "NEW", {}).wasOk()); });
    // The old text must be found under this name, since the save has put a new library in its
    // place.
    EXPECT_EQ (folder.getChildFile ("user_patterns unreadable.xml").loadFileAsString(), files.back().second);
}

// The whole-file counterpart of the table's "instruction inside a comment". Slot 0 of the bank is
// program 100, and both its name and its values must arrive.
TEST_F (HostileXmlTest, ABankWithAnInstructionInAComment)
{
    ASSERT_TRUE (seeds.getChildFile ("bank/bank_comment_with_pi.xml").copyFileTo (scratch.bankFile()));
    const auto fresh = freshInstance();
    EXPECT_EQ (fresh->getProgramName (100), "ALPHA");
    EXPECT_FALSE (fresh->presetManager.getPreset (100).values.empty());
}

TEST_F (HostileXmlTest, HostileBankFilesLoadNothingAndAreNeverRewritten)
{
    std::vector<std::pair<juce::String, juce::MemoryBlock>> files;
    // The length comes from strlen, so the file holds the text without a terminating zero.
    files.emplace_back ("smallest loop", juce::MemoryBlock (smallestHang, std::strlen (smallestHang)));
    // Slot 0 has a name and a cutoff here, so a reader that kept what it could would show LOST as
    // program 100 instead of the placeholder.
    const auto loopInBank =
        juce::String ("<?xml version=\"1.0\"?><MorvelOneUserBank><?x?>b<Preset slot=\"0\" "
                      "name=\"LOST\" p_cutoff=\"900\"/></MorvelOneUserBank>");
    files.emplace_back ("loop inside the bank",
                        juce::MemoryBlock (loopInBank.toRawUTF8(), loopInBank.getNumBytesAsUTF8()));
    for (const auto& seed :
         seeds.getChildFile ("bank").findChildFiles (juce::File::findFiles, false, "xml_hang_*"))
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (seed.loadFileAsData (bytes));
        files.emplace_back (seed.getFileName(), bytes);
    }
    // Two files are built above, so at least five must come from the folder. A search that found
    // nothing would otherwise shrink the test without a word.
    ASSERT_GE (files.size(), 7u) << "the regression seeds are missing from " << seeds.getFullPathName();

    for (const auto& [what, bytes] : files)
    {
        // Each round puts its file in place before a new instance reads it, and the old instance
        // is already gone by then.
        ASSERT_TRUE (scratch.bankFile().replaceWithData (bytes.getData(), bytes.getSize()));
        std::unique_ptr<MorvelOneAudioProcessor> fresh;
        returnsWithin (std::chrono::seconds (5), what, [&] { fresh = freshInstance(); });
        for (int slot = 0; slot < 100; ++slot)
        {
            EXPECT_EQ (fresh->getProgramName (100 + slot), PresetManager::placeholderName (slot)) << what;
            EXPECT_TRUE (fresh->presetManager.getPreset (100 + slot).values.empty()) << what;
        }
        // Destroyed first, so the bytes read next include anything the instance might write while
        // closing.
        fresh.reset();
        juce::MemoryBlock onDisk;
        ASSERT_TRUE (scratch.bankFile().loadFileAsData (onDisk));
        EXPECT_EQ (onDisk, bytes) << what << ": the damaged file must be kept as it was";
    }
}

TEST_F (HostileXmlTest, BanksThisProgramWritesStillLoad)
{
    // All 100 slots are given, with placeholders in the unused ones, so that slot 7 keeps its
    // place as program 107.
    std::vector<Preset> slots;
    for (int slot = 0; slot < 100; ++slot)
        slots.push_back (PresetManager::placeholderPreset (slot));
    // The name looks like an instruction and has an ampersand and quotes. It has to be escaped on
    // writing, or the guard would refuse the program's own bank.
    slots[7].name = "<?odd name?> & \"quotes\"";
    slots[7].values["cutoff"] = 777.0f;
    ASSERT_TRUE (writeUserBankFile (scratch.bankFile(), slots));

    const auto fresh = freshInstance();
    EXPECT_EQ (fresh->getProgramName (107), slots[7].name);
    // 777 is a whole number a float holds exactly, so the value can be compared without a
    // tolerance after its trip through text.
    EXPECT_EQ (fresh->presetManager.getPreset (107).values.at ("cutoff"), 777.0f);
}
