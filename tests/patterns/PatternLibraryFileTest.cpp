/*
 * Checks the user's pattern library, an XML file of named patterns: saving, renaming, deleting and
 * listing, reading damaged files, several writers at once and a write that fails. Each test works
 * on a file in its own scratch folder, changes it through the library's functions or writes raw
 * text into it, and reads it back. Most compare through listed(), which joins name and pattern
 * text, so that names, order and contents are checked together.
 */
#include "patterns/PatternLibraryFile.h"
#include "PatternTestSupport.h"
#include "presets/FactoryData.h"
#include "presets/UntrustedXml.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/UniqueScratchFolder.h"

#include <gtest/gtest.h>

#include <thread>

using namespace morvel;

namespace
{
// Googletest builds a new fixture object for each test, so every test gets its own folder and
// starts without a library file.
class PatternLibraryFile : public ::testing::Test
{
protected:
    // Runs after a failed assertion too, so the folder does not stay behind.
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder = uniqueScratchFolder ("morvel-pattern-library");
    // Built from folder, which therefore has to be declared before it.
    juce::File file = userPatternLibraryFile (folder);

    // Reads the library again on each call, in file order, as entries such as "BASS=" followed by
    // the pattern's text.
    std::vector<std::string> listed() const
    {
        std::vector<std::string> names;
        for (const auto& entry : readUserPatterns (file))
            names.push_back (entry.name.toStdString() + "=" + textOf (entry.pattern));
        return names;
    }
    // Puts the elements in unescaped, so callers write complete XML. A failed ASSERT here leaves
    // only this helper: the failure is recorded, but the calling test goes on.
    void writeFile (const juce::String& elements, const juce::String& root = "MorvelOnePatternLibrary")
    {
        ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">" +
                                           elements + "</" + root + ">"));
    }
    // Counts folders as well as files, so anything a save leaves beside the library shows up.
    int filesInFolder() const { return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories); }
};

const std::string a = steps ("3:0;1:12"), b = steps ("5:-5"), c = steps ("1:1;1:2;1:3");
} // namespace

TEST_F (PatternLibraryFile, SitsBesideTheUserBankAndStartsEmpty)
{
    EXPECT_EQ (file.getFileName(), "user_patterns.xml");
    EXPECT_EQ (file.getParentDirectory(), folder);
    // A missing file reads as an empty library, not as an error.
    EXPECT_TRUE (readUserPatterns (file).empty());
    EXPECT_FALSE (file.exists()); // listing never writes
}

TEST_F (PatternLibraryFile, SaveListRenameAndDelete)
{
    // Names are trimmed and put in upper case before they are stored or looked up, so this pattern
    // becomes ACID LINE and the later save as "acid line" finds it.
    ASSERT_TRUE (saveUserPattern (file, "  acid line ", patternFromText (a)).wasOk());
    ASSERT_TRUE (saveUserPattern (file, "Bass", patternFromText (b)).wasOk());
    EXPECT_EQ (listed(), (std::vector<std::string>{"ACID LINE=" + a, "BASS=" + b}));

    // The same name again replaces the pattern in its place.
    ASSERT_TRUE (saveUserPattern (file, "acid line", patternFromText (c)).wasOk());
    EXPECT_EQ (listed(), (std::vector<std::string>{"ACID LINE=" + c, "BASS=" + b}));

    // Renaming changes the entry where it stands, so the pattern stays second in the list.
    ASSERT_TRUE (renameUserPattern (file, "BASS", "deep bass").wasOk());
    EXPECT_EQ (listed(), (std::vector<std::string>{"ACID LINE=" + c, "DEEP BASS=" + b}));
    // The new name is normalised before the check for duplicates, so the lower-case spelling
    // collides too, and nothing is changed.
    const auto taken = renameUserPattern (file, "DEEP BASS", "acid line");
    EXPECT_EQ (taken.getErrorMessage(), "a user pattern named ACID LINE exists already");
    EXPECT_EQ (renameUserPattern (file, "NOBODY", "X").getErrorMessage(),
               "there is no user pattern named NOBODY");

    ASSERT_TRUE (deleteUserPattern (file, "ACID LINE").wasOk());
    EXPECT_EQ (listed(), (std::vector<std::string>{"DEEP BASS=" + b}));
    EXPECT_EQ (deleteUserPattern (file, "ACID LINE").getErrorMessage(),
               "there is no user pattern named ACID LINE");
    // A name of spaces only is empty once trimmed. It is refused, and the list below is as before.
    EXPECT_EQ (saveUserPattern (file, "   ", patternFromText (a)).getErrorMessage(),
               "a pattern needs a name");
    EXPECT_EQ (listed(), (std::vector<std::string>{"DEEP BASS=" + b}));
    EXPECT_EQ (filesInFolder(), 1); // no temporary file is left behind
}

TEST_F (PatternLibraryFile, NamesAreUpperCaseAndAtMost22Characters)
{
    // Trimming has to happen after the cut as well as before it. "twenty-one characters" is 21
    // characters long, so a cut at 22 leaves a space at its end, which must go.
    const std::pair<const char*, const char*> cases[] = {
        {"acid 1", "ACID 1"},
        {" \t  padded  ", "PADDED"},
        {"a name that is far too long for it", "A NAME THAT IS FAR TOO"},
        {"twenty-one characters  x", "TWENTY-ONE CHARACTERS"},
        {"", ""},
        {"   ", ""}};
    for (const auto& [requested, stored] : cases)
        EXPECT_EQ (patternNameFromUser (requested), stored) << requested;
}

TEST_F (PatternLibraryFile, TheListHasTheNineStockPatternsFirst)
{
    std::vector<PatternBytes> stock;
    for (int number = 0; number <= 8; ++number)
        stock.push_back (stockPattern (number));
    ASSERT_TRUE (saveUserPattern (file, "mine", patternFromText (a)).wasOk());
    const auto list = patternLibraryList (stock, file);
    // Nine stock patterns and one saved by the user. Stock numbers count from 0 and their names
    // from 1, so number 8 is STOCK 9, and the user's pattern follows at index 9.
    ASSERT_EQ (list.size(), 10u);
    for (int number = 0; number <= 8; ++number)
    {
        EXPECT_EQ (list[(size_t) number].name, "STOCK " + juce::String (number + 1));
        EXPECT_EQ (list[(size_t) number].pattern, stockPattern (number));
    }
    EXPECT_EQ (list[9].name, "MINE");
}

TEST_F (PatternLibraryFile, AMalformedFileLoadsWhatItCan)
{
    struct Case
    {
        const char* what;
        juce::String content;
        std::vector<std::string> loads;
    };
    const auto doc = [] (const juce::String& elements)
    {
        // The closing tag is 26 characters long, which the two cut-off cases below depend on.
        // Dropping 12 characters cuts into that tag and leaves the Pattern element whole, so it
        // loads. Dropping 40 also takes the last 14 characters of the element, which ends inside
        // its pattern text and is lost.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MorvelOnePatternLibrary>" + elements +
               "</MorvelOnePatternLibrary>";
    };
    // In the first case the entries without a name or with too few steps are skipped, the first
    // ONE wins over the second, and the Other element loads because its tag name does not matter.
    // In the second, 9:30 becomes 1:24, as flags keep their low three bits and semitones stay
    // within 24 either way. substr (8) removes two empty "0:0;" steps to make room for the two
    // written out, keeping sixteen.
    const Case cases[] = {
        {"good, nameless, fifteen pairs, empty name and a duplicate",
         doc ("<Pattern name=\"ONE\" pattern=\"" + a + "\"/><Pattern pattern=\"" + b +
              "\"/>"
              "<Pattern name=\"TWO\" pattern=\"1:1;1:2\"/><Pattern name=\" \" pattern=\"" +
              b +
              "\"/>"
              "<Pattern name=\"ONE\" pattern=\"" +
              c + "\"/><Other name=\"THREE\" pattern=\"" + c + "\"/>"),
         {"ONE=" + a, "THREE=" + c}},
        {"out-of-range numbers are limited as the text form does",
         doc ("<Pattern name=\"X\" pattern=\"9:30;2:-99;" + steps ("").substr (8) + "\"/>"),
         {"X=" + steps ("1:24;2:-24")}},
        {"another root",
         "<Library><Pattern name=\"ONE\" pattern=\"" + juce::String (a) + "\"/></Library>",
         {}},
        {"not XML", "3:0;0:0 and some words", {}},
        {"cut off after a whole element",
         doc ("<Pattern name=\"ONE\" pattern=\"" + a + "\"/>").dropLastCharacters (12),
         {"ONE=" + a}},
        {"cut off inside an element",
         doc ("<Pattern name=\"ONE\" pattern=\"" + a + "\"/>").dropLastCharacters (40),
         {}},
        {"a processing instruction the framework would loop on",
         doc ("<Pattern name=\"A\"><?x?>b</Pattern>"),
         {}},
        {"an entity declaration", "<!DOCTYPE a [<!ENTITY e \"x\">]>" + doc (""), {}},
        {"nothing but a byte-order mark", juce::String::fromUTF8 ("\xef\xbb\xbf"), {}},
    };
    for (const auto& entry : cases)
    {
        ASSERT_TRUE (file.replaceWithText (entry.content));
        EXPECT_EQ (listed(), entry.loads) << entry.what;
    }
}

TEST_F (PatternLibraryFile, SavingKeepsWhatItDoesNotKnow)
{
    // An unknown attribute, an unknown child and an unknown element: a save that rebuilt the file
    // from the patterns it had read would lose all three.
    writeFile ("<Pattern name=\"OLD\" pattern=\"" + a +
               "\" colour=\"red\"><Note text=\"mine\"/></Pattern>"
               "<Folder name=\"LATER\"/>");
    ASSERT_TRUE (saveUserPattern (file, "new", patternFromText (b)).wasOk());
    ASSERT_TRUE (renameUserPattern (file, "OLD", "older").wasOk());
    const auto root = parseUntrustedXmlFile (file);
    ASSERT_NE (root, nullptr);
    // The renamed Pattern, the Folder and the new pattern, which is added at the end.
    EXPECT_EQ (root->getNumChildElements(), 3);
    const auto* older = root->getChildElement (0);
    EXPECT_EQ (older->getStringAttribute ("name"), "OLDER");
    EXPECT_EQ (older->getStringAttribute ("colour"), "red");
    EXPECT_NE (older->getChildByName ("Note"), nullptr);
    EXPECT_TRUE (root->getChildElement (1)->hasTagName ("Folder"));
    // The Folder stays in the file but is not listed, as it holds no pattern.
    EXPECT_EQ (listed(), (std::vector<std::string>{"OLDER=" + a, "NEW=" + b}));
}

TEST_F (PatternLibraryFile, AFileThatDoesNotReadIsKeptAsideBeforeANewOneIsWritten)
{
    // Ends inside the Pattern tag, so nothing can be read from it.
    const juce::String damaged =
        "<MorvelOnePatternLibrary><Pattern name=\"GONE\" pattern=\"" + juce::String (a) + "\"";
    ASSERT_TRUE (file.replaceWithText (damaged));
    ASSERT_TRUE (saveUserPattern (file, "fresh", patternFromText (b)).wasOk());
    EXPECT_EQ (listed(), (std::vector<std::string>{"FRESH=" + b}));
    const auto kept = folder.getChildFile ("user_patterns unreadable.xml");
    EXPECT_EQ (kept.loadFileAsString(), damaged);

    // A second damaged file does not replace the first one kept.
    ASSERT_TRUE (file.replaceWithText ("not xml"));
    ASSERT_TRUE (saveUserPattern (file, "again", patternFromText (c)).wasOk());
    EXPECT_EQ (kept.loadFileAsString(), damaged);
    // The library and two damaged files: the second was kept under another name, since the first
    // is unchanged.
    EXPECT_EQ (filesInFolder(), 3);
}

TEST_F (PatternLibraryFile, ThreadsSavingAtOnceLoseNothing)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back (
            [this, t]
            {
                // Every save reads, changes and rewrites the whole file, so two that overlapped
                // would lose one of the 90 patterns. Flags of 0 to 7 and semitones of 0 to 5 are
                // within range and come back unaltered, which lets the pattern be checked as well
                // as the name.
                for (int i = 0; i < 15; ++i)
                    EXPECT_TRUE (saveUserPattern (file, "T" + juce::String (t) + " " + juce::String (i),
                                                  patternFromText (steps (std::to_string (i % 8) + ":" +
                                                                          std::to_string (t))))
                                     .wasOk());
            });
    // All writers must be finished before the file is read, and a std::thread destroyed without
    // being joined ends the program.
    for (auto& thread : threads)
        thread.join();

    const auto patterns = readUserPatterns (file);
    for (int t = 0; t < 6; ++t)
        for (int i = 0; i < 15; ++i)
        {
            const auto name = "T" + juce::String (t) + " " + juce::String (i);
            // The order of entries depends on how the threads took turns, so they are looked up by
            // name.
            const auto found = std::find_if (patterns.begin(), patterns.end(),
                                             [&] (const NamedPattern& p) { return p.name == name; });
            ASSERT_NE (found, patterns.end()) << name;
            EXPECT_EQ (textOf (found->pattern), steps (std::to_string (i % 8) + ":" + std::to_string (t)));
        }
}

TEST_F (PatternLibraryFile, ProgramsSavingAtOnceLoseNothing)
{
    // Writers in separate processes share no memory, so a lock held inside one program would not
    // keep them apart. Pointers are used because a ChildProcess cannot be copied into the vector.
    std::vector<std::unique_ptr<juce::ChildProcess>> writers;
    for (int p = 0; p < 4; ++p)
    {
        writers.push_back (std::make_unique<juce::ChildProcess>());
        // start() does not wait for the program to end, so the four writers run side by side, each
        // saving 25 patterns named "P0 0", "P0 1" and so on.
        ASSERT_TRUE (writers.back()->start (juce::StringArray{
            MORVEL_TEST_LIBRARY_WRITER, file.getFullPathName(), "P" + juce::String (p), "25"}));
    }
    for (auto& writer : writers)
    {
        ASSERT_TRUE (writer->waitForProcessToFinish (60000));
        // The writer exits with 1 at its first failed save and prints the reason, which is shown
        // here.
        EXPECT_EQ (writer->getExitCode(), 0u) << writer->readAllProcessOutput();
    }
    const auto patterns = readUserPatterns (file);
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 25; ++i)
        {
            const auto name = "P" + juce::String (p) + " " + juce::String (i);
            EXPECT_TRUE (std::any_of (patterns.begin(), patterns.end(),
                                      [&] (const NamedPattern& n) { return n.name == name; }))
                << name;
        }
}

#if JUCE_LINUX || JUCE_MAC
TEST_F (PatternLibraryFile, AFailedWriteKeepsThePreviousFile)
{
    // Twenty patterns make the file larger than the 1024 bytes allowed below, so writing the
    // library with one more entry is certain to fail.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE (saveUserPattern (file, "kept " + juce::String (i), patternFromText (a)).wasOk());
    const auto before = file.loadFileAsString();
    ASSERT_GT (before.length(), 1024);

    // Declared outside the block so that it outlives the limit, which must be lifted before the
    // checks.
    juce::Result result = juce::Result::ok();
    {
        const ScopedFileSizeLimit limit (1024);
        ASSERT_TRUE (limit.isActive());
        result = saveUserPattern (file, "lost", patternFromText (b));
    }
    EXPECT_EQ (result.getErrorMessage(), "the pattern library could not be written");
    // Writing straight over the old file would have left it cut short. The previous text has to
    // survive whole, with no partly written file beside it.
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (filesInFolder(), 1);
}
#endif
