/*
 * Checks the program browser at three depths: the list that groups, filters and steps through
 * programs, the component that drives it with keys and mouse, and the file that keeps the
 * favourites. The list tests need no window and compare its rows as plain text. The browser tests
 * share a rig that opens it on a small bank and records what its callbacks report. Keys go to the
 * search field, as they do when a user types. Changes to that field and button clicks arrive
 * through the message loop, so a test must run the loop before it looks at the result.
 */
#include "editor/browser/ProgramBrowser.h"
#include "../support/UniqueScratchFolder.h"
#include "WidgetTestSupport.h"
#include "presets/Favourites.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace
{
/** A small bank in the shape of the real one: factory categories out of order, then user slots. */
std::vector<ProgramList::Program> smallBank()
{
    // FUZZ LEAD stands after the user slots, so grouping must not rely on the order of the bank.
    // Numbers 100 and 101 are the user's, and WEIRD stands in for a category with no special
    // place.
    return {{0, "ACID LEAD", "ACID"}, {1, "RUBBER BASS", "BASS"}, {2, "SQUELCH", "ACID"},
            {3, "GLASS PAD", "PAD"},  {4, "SUB BASS", "BASS"},    {5, "ODD ONE", "WEIRD"},
            {100, "MY BASS", "USER"}, {101, "USER 002", "USER"},  {6, "FUZZ LEAD", "FUZZ"}};
}

std::vector<juce::String> rowTexts (const ProgramList& list)
{
    std::vector<juce::String> texts;
    // The mark keeps a title apart from a program of the same text, so one comparison checks both
    // the rows and their kinds.
    for (const auto& row : list.rows())
        texts.push_back ((row.isHeader ? "# " : "") + row.text);
    return texts;
}
} // namespace

TEST (ProgramList, GroupsByCategoryFactoryFirstThenUser)
{
    ProgramList list;
    list.setPrograms (smallBank());
    // Neither the alphabet nor the bank gives this order: PAD comes before FUZZ, and FUZZ before
    // WEIRD although ODD ONE is earlier in the bank. Within a category the programs keep the
    // bank's order.
    EXPECT_EQ (rowTexts (list),
               (std::vector<juce::String>{"# ACID", "ACID LEAD", "SQUELCH", "# BASS", "RUBBER BASS",
                                          "SUB BASS", "# PAD", "GLASS PAD", "# FUZZ", "FUZZ LEAD", "# WEIRD",
                                          "ODD ONE", "# USER", "MY BASS", "USER 002"}));
}

TEST (ProgramList, SearchAndFavouritesNarrowTheList)
{
    struct Case
    {
        const char* search;
        bool favouritesOnly;
        std::vector<juce::String> rows;
    };
    // Every word of the search must be found, in any order and case and with any spacing, in the
    // name or the category. "user" therefore shows MY BASS, whose name lacks the word. The
    // favourites, 2 and 100, narrow the result further: of the four matches for "bass" only 100
    // remains. A category left without programs loses its title too.
    const Case cases[] = {
        {"bass", false, {"# BASS", "RUBBER BASS", "SUB BASS", "# USER", "MY BASS"}},
        {"BaSs  sub", false, {"# BASS", "SUB BASS"}},
        {"acid", false, {"# ACID", "ACID LEAD", "SQUELCH"}}, // the category matches too
        {"user", false, {"# USER", "MY BASS", "USER 002"}},
        {"zzz", false, {}},
        {"", true, {"# ACID", "SQUELCH", "# USER", "MY BASS"}},
        {"bass", true, {"# USER", "MY BASS"}},
    };
    for (const auto& c : cases)
    {
        ProgramList list;
        list.setPrograms (smallBank());
        list.setFavourites ({2, 100});
        list.setSearchText (c.search);
        list.setFavouritesOnly (c.favouritesOnly);
        EXPECT_EQ (rowTexts (list), c.rows) << "'" << c.search << "' favourites only " << c.favouritesOnly;
    }
}

TEST (ProgramList, StepsThroughTheShownProgramsAndStopsAtTheEnds)
{
    ProgramList list;
    list.setPrograms (smallBank());
    // Steps follow the rows shown, not the program numbers. The order here is 0, 2, 1, 4, 3, 6, 5,
    // 100, 101, so one step down from 0 gives 2.
    EXPECT_EQ (list.programAfter (0, 1), 2);
    EXPECT_EQ (list.programAfter (2, 1), 1); // over the BASS title
    EXPECT_EQ (list.programAfter (0, -1), 0);
    EXPECT_EQ (list.programAfter (101, 1), 101);
    // A step larger than the list stops at the last program, which lets a page key use the same
    // call as an arrow key.
    EXPECT_EQ (list.programAfter (1, 100), 101);
    list.setSearchText ("bass");
    EXPECT_EQ (list.programAfter (0, 1), 1) << "from a program not shown: the first shown";
    // From a program that is not shown, a step up enters the list at its end, the mirror of the
    // step down.
    EXPECT_EQ (list.programAfter (0, -1), 100);
    list.setSearchText ("nothing at all");
    EXPECT_EQ (list.programAfter (0, 1), -1);
}

// Opens a browser on program 2 of the small bank, without favourites, and records each callback
// for the tests to compare.
struct BrowserRig : ::testing::Test
{
    // Must stay the first member: JUCE components need its message manager, and members are built
    // in this order and destroyed in reverse, so it outlives the browser.
    juce::ScopedJuceInitialiser_GUI framework;
    ProgramBrowser browser;
    std::vector<int> auditioned, chosen;
    int closes = 0;
    std::set<int> savedFavourites;

    BrowserRig()
    {
        browser.onAudition = [this] (int p) { auditioned.push_back (p); };
        browser.onChoose = [this] (int p) { chosen.push_back (p); };
        browser.onClose = [this] { ++closes; };
        browser.onFavouritesChanged = [this] (const std::set<int>& f)
        {
            savedFavourites = f;
            return true;
        };
        browser.open (smallBank(), {}, 2);
    }

    // Works only while the browser is open, since the search field it sends the key to is removed
    // on closing. The result tells whether the key was used.
    bool press (int keyCode)
    {
        return widget_tests::childOf<juce::TextEditor> (browser)->keyPressed (juce::KeyPress (keyCode));
    }
    /** The field reports its changes through the message loop, as in the running editor. */
    void type (const juce::String& text)
    {
        widget_tests::childOf<juce::TextEditor> (browser)->setText (text, true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
};

TEST_F (BrowserRig, OpensOnTheCurrentProgramAndArrowKeysAudition)
{
    EXPECT_EQ (browser.highlightedProgram(), 2);
    EXPECT_EQ (browser.markedProgram(), 2);
    EXPECT_TRUE (press (juce::KeyPress::downKey));
    EXPECT_TRUE (press (juce::KeyPress::downKey));
    EXPECT_TRUE (press (juce::KeyPress::upKey));
    // From SQUELCH (2) the steps go over the BASS title to 1, then to 4 and back to 1. Each move
    // is auditioned once, and opening the browser auditioned nothing.
    EXPECT_EQ (auditioned, (std::vector<int>{1, 4, 1}));
    EXPECT_EQ (browser.markedProgram(), 1);

    EXPECT_TRUE (press (juce::KeyPress::returnKey));
    EXPECT_EQ (chosen, std::vector<int>{1});
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (browser.isVisible());
}

TEST_F (BrowserRig, TypingFiltersAndTheKeysWorkOnWhatIsShown)
{
    type ("bas");
    // Letters still edit the search text.
    EXPECT_TRUE (
        widget_tests::childOf<juce::TextEditor> (browser)->keyPressed (juce::KeyPress ('s', {}, 's')));
    // The typed letter changes the text at once, but the filter follows only when the field's
    // message has been delivered.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (widget_tests::childOf<juce::TextEditor> (browser)->getText(), "bass");
    EXPECT_EQ (browser.highlightedProgram(), 1)
        << "the highlighted program was filtered out: the first shown";
    EXPECT_TRUE (auditioned.empty()) << "typing auditions nothing";
    press (juce::KeyPress::pageDownKey);
    // The shown programs are 1, 4 and 100, fewer than a page, so the key stops at the last one.
    EXPECT_EQ (browser.highlightedProgram(), 100);

    type ("no such program");
    EXPECT_EQ (browser.highlightedProgram(), -1);
    press (juce::KeyPress::downKey);
    press (juce::KeyPress::returnKey);
    EXPECT_TRUE (chosen.empty()) << "nothing shown: Enter only closes";
    EXPECT_EQ (closes, 1);
}

TEST_F (BrowserRig, EscapeClosesWithoutChoosing)
{
    press (juce::KeyPress::downKey);
    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_EQ (closes, 1);
    EXPECT_TRUE (chosen.empty());
    EXPECT_FALSE (browser.isVisible());
}

// An idle text editor costs the whole window a mouse poll: the field lives only while the browser is open.
TEST_F (BrowserRig, TheSearchFieldExistsWhileOpenAndItsTextOutlivesIt)
{
    ASSERT_NE (widget_tests::childOf<juce::TextEditor> (browser), nullptr);
    type ("bass");
    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_EQ (widget_tests::childOf<juce::TextEditor> (browser), nullptr);

    browser.open (smallBank(), {}, 1);
    ASSERT_NE (widget_tests::childOf<juce::TextEditor> (browser), nullptr);
    EXPECT_EQ (widget_tests::childOf<juce::TextEditor> (browser)->getText(), "bass");
    EXPECT_EQ (browser.list().searchText(), "bass");
    // Program 1 is both the current program and among the matches for the restored text, so the
    // highlight stays on it.
    EXPECT_EQ (browser.highlightedProgram(), 1);
    EXPECT_TRUE (press (juce::KeyPress::returnKey));
    EXPECT_EQ (chosen, std::vector<int>{1});
    EXPECT_EQ (widget_tests::childOf<juce::TextEditor> (browser), nullptr);
}

TEST_F (BrowserRig, StarsMarkFavouritesAndTheFilterShowsThem)
{
    // The browser needs a size before positions mean anything, since programAt and mouseDown work
    // on its layout.
    browser.setBounds (0, 0, ProgramBrowser::designWidth, ProgramBrowser::designHeight);
    // Row 0 is the ACID title, row 1 ACID LEAD: its star sits at the left of the list.
    bool inStar = false;
    const juce::Point<int> star (20, 74 + ProgramBrowser::rowHeight + 5);
    ASSERT_EQ (browser.programAt (star, inStar), 0);
    ASSERT_TRUE (inStar);
    browser.mouseDown (widget_tests::mouseAt (browser, star.toFloat()));
    EXPECT_EQ (savedFavourites, std::set<int>{0});
    EXPECT_TRUE (auditioned.empty()) << "the star does not audition";

    // triggerClick only posts the click, so the list is still unfiltered until the loop below has
    // run.
    widget_tests::childOf<juce::TextButton> (browser, "FAVOURITES")->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (rowTexts (browser.list()), (std::vector<juce::String>{"# ACID", "ACID LEAD"}));
    EXPECT_EQ (browser.highlightedProgram(), 0);

    // Removing a star while the filter is on updates the list at once: program 0 was the only
    // favourite, so its row and the ACID title both go.
    browser.toggleFavourite (0);
    EXPECT_TRUE (savedFavourites.empty());
    EXPECT_TRUE (browser.list().rows().empty());
}

TEST (Favourites, FileRoundTripAndBadFilesGiveNone)
{
    const auto folder = uniqueScratchFolder ("morvel-favourites");
    const auto file = favouritesFile (folder);
    ASSERT_TRUE (writeFavourites (file, {0, 57, 199}));
    EXPECT_EQ (readFavourites (file), (std::set<int>{0, 57, 199}));

    file.replaceWithText ("<MorvelOneFavourites><Program number=\"300\"/><Program number=\"-1\"/>"
                          "<Program number=\"4x\"/><Program number=\"12\"/></MorvelOneFavourites>");
    // Entries are judged one by one: 300 and -1 are out of range and 4x is not a number, yet the
    // valid 12 beside them is kept.
    EXPECT_EQ (readFavourites (file), std::set<int>{12});
    for (const char* bad : {"not xml", "<Other><Program number=\"1\"/></Other>",
                            "<!DOCTYPE a [<!ENTITY b \"c\">]><MorvelOneFavourites/>"})
    {
        file.replaceWithText (bad);
        EXPECT_TRUE (readFavourites (file).empty()) << bad;
    }
    EXPECT_TRUE (readFavourites (folder.getChildFile ("missing.xml")).empty());
    folder.deleteRecursively();
}
