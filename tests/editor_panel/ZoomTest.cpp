// The zoom: its levels, where it starts (the desktop's scale, the user's remembered choice, the screen),
// its file beside the user bank, the menu on the panel and the Ctrl + / Ctrl - / Ctrl 0 keys.
#include "../../editor/zoom/DesktopScale.h"
#include "../../editor/zoom/EditorZoom.h"
#include "../../editor/zoom/ZoomLevels.h"
#include "../../editor/zoom/ZoomSetting.h"
#include "../support/UniqueScratchFolder.h"
#include "PanelTestSupport.h"

using namespace morvel;

namespace panel_tests
{
TEST (ZoomLevels, SizesAreTheDesignGridTimesTheLevelInWholePixels)
{
    // The halves show how sizes are rounded: 730 x 0.75 = 547.5 becomes 548, while 730 x 1.25 =
    // 912.5 becomes 912. Both go to the even neighbour, so rounding halves up would give 913 and
    // fail here.
    const std::pair<int, juce::Rectangle<int>> cases[] = {
        {75, {900, 548}}, {100, {1200, 730}}, {125, {1500, 912}}, {150, {1800, 1095}}, {200, {2400, 1460}}};
    for (const auto& [level, size] : cases)
    {
        EXPECT_TRUE (isZoomLevel (level));
        EXPECT_EQ (editorSizeAtZoom (level), size) << level;
    }
    for (const int notALevel : {0, 50, 74, 110, 175, 300, -100})
        EXPECT_FALSE (isZoomLevel (notALevel)) << notALevel;
}

TEST (ZoomLevels, NearestLevelStepsAndTheLargestThatFits)
{
    // The border between two levels is their midpoint: 1.1 lies below 1.125 and gives 100, 1.13
    // lies above it and gives 125. An exact tie such as 1.75 takes the lower level. Scales beyond
    // the ends are held at 75 and 200, but zero, a negative scale and NaN carry no information and
    // give 100.
    const std::pair<double, int> nearest[] = {{1.0, 100},  {1.1, 100},  {1.13, 125}, {1.25, 125},
                                              {1.75, 150}, {1.76, 200}, {2.0, 200},  {3.0, 200},
                                              {0.5, 75},   {0.0, 100},  {-1.0, 100}, {std::nan (""), 100}};
    for (const auto& [scale, level] : nearest)
        EXPECT_EQ (nearestZoomLevel (scale), level) << scale;

    struct Step
    {
        int width, direction, expected;
    };
    // A step starts from the editor's width, which need not be a level's. 1300 is about 108 %, so
    // up gives 125 and down gives 100, the next levels on either side of it. 600 is 50 %, below
    // the smallest level, so up gives 75. At 900 and 2400 a step outwards stays where it is.
    const Step steps[] = {{1200, 1, 125}, {1200, -1, 75},  {900, -1, 75}, {2400, 1, 200},
                          {1300, 1, 125}, {1300, -1, 100}, {600, 1, 75},  {2000, -1, 150}};
    for (const auto& s : steps)
        EXPECT_EQ (zoomLevelStep (s.width, s.direction), s.expected) << s.width << " " << s.direction;

    struct Fit
    {
        int wanted, screenWidth, screenHeight, expected;
    };
    // The result is at most the wanted level, so 75 stays 75 on the largest screen. Height usually
    // decides: on 1920 x 1080 the wanted 200 falls past 150, whose 1095 is too high, to 125 with
    // 912. The frame's allowance shows in two rows: at 100 %, 38 spare pixels of height (768 -
    // 730) are too few and 70 (800 - 730) are enough.
    const Fit fits[] = {
        {100, 1366, 768, 75}, // the laptop: 730 and a window's frame do not fit in 768
        {100, 1280, 800, 100},  {200, 1920, 1080, 125}, {150, 1920, 1200, 150},
        {200, 3840, 2160, 200}, {125, 1366, 768, 75},   {100, 800, 600, 75}, // none fits: the smallest
        {75, 3840, 2160, 75},
    };
    for (const auto& f : fits)
        EXPECT_EQ (largestZoomThatFits (f.wanted, {0, 0, f.screenWidth, f.screenHeight}), f.expected)
            << f.wanted << " on " << f.screenWidth << "x" << f.screenHeight;
}

TEST (DesktopScale, GdkScaleThenXftDpiThenTheFrameworksScale)
{
    // Spaces around the number are accepted, but the rest must be one whole digit in range: 0, 9,
    // 22 and 1.5 are all refused below.
    for (const auto& [text, scale] :
         std::vector<std::pair<juce::String, double>>{{"1", 1.0}, {"2", 2.0}, {" 3 ", 3.0}})
        EXPECT_EQ (scaleFromGdkScale (text), scale) << text;
    for (const juce::String bad : {"", "0", "9", "1.5", "2x", "-2", "22", "two"})
        EXPECT_FALSE (scaleFromGdkScale (bad).has_value()) << bad;

    // The scale is the dpi divided by 96: 144 / 96 = 1.5 and 120 / 96 = 1.25. The line is found
    // among other resources, with a tab or a space after the colon and with or without a line end.
    const std::pair<juce::String, double> resources[] = {
        {"Xft.dpi:\t144\n", 1.5},
        {"Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 2.0},
        {"Xft.dpi: 120", 1.25},
        {"Xft.dpi:\t96.0\n", 1.0},
    };
    for (const auto& [text, scale] : resources)
        EXPECT_DOUBLE_EQ (scaleFromXResources (text).value_or (-1.0), scale) << text;
    // The resource's name must match exactly, so a leading * or a trailing X is another resource.
    // The value must be a plain number in a plausible range: 5, 9999 and 1e3 give no scale, which
    // lets the next source decide.
    for (const juce::String bad :
         {"", "Xft.antialias:\t1\n", "Xft.dpi:\n", "Xft.dpi:\tabc\n", "Xft.dpi:\t5\n", "Xft.dpi:\t9999\n",
          "Xft.dpi:\t1e3\n", "*Xft.dpi:\t144\n", "Xft.dpiX:\t144\n"})
        EXPECT_FALSE (scaleFromXResources (bad).has_value()) << bad;

    EXPECT_DOUBLE_EQ (desktopScaleFrom ("2", "Xft.dpi:\t144\n", 1.0), 2.0) << "GDK_SCALE is the user's own";
    EXPECT_DOUBLE_EQ (desktopScaleFrom ("", "Xft.dpi:\t144\n", 2.0), 1.5);
    EXPECT_DOUBLE_EQ (desktopScaleFrom ("", "", 2.0), 2.0);
    // Text that cannot be read counts as absent, so both sources are passed over and the
    // framework's scale is used. When that is NaN or zero as well, the result is 1, which keeps
    // the editor from getting an unusable size.
    EXPECT_DOUBLE_EQ (desktopScaleFrom ("x", "Xft.dpi:\tz\n", 1.0), 1.0);
    EXPECT_DOUBLE_EQ (desktopScaleFrom ("", "", std::nan ("")), 1.0);
    EXPECT_DOUBLE_EQ (desktopScaleFrom ("", "", 0.0), 1.0);
}

// Gives each test its own folder on disk, made before the test body and deleted with its contents
// afterwards, so no remembered choice leaks from one test into the next.
class ZoomFile : public ::testing::Test
{
protected:
    ZoomFile() : folder (uniqueScratchFolder ("morvel-zoom-test")) { folder.createDirectory(); }
    ~ZoomFile() override { folder.deleteRecursively(); }
    juce::File folder;
    juce::File file() const { return zoomSettingFile (folder); }
};

TEST_F (ZoomFile, KeepsTheChosenLevelBesideTheUserBank)
{
    EXPECT_EQ (file(), folder.getChildFile ("zoom.xml"));
    EXPECT_FALSE (readZoomSetting (file()).has_value()) << "no file: no choice";
    // The levels run upwards, so the loop ends with 200 in the file. The checks of the file's text
    // and of the refused write below rely on that.
    for (const int level : zoomLevels)
    {
        ASSERT_TRUE (writeZoomSetting (file(), level));
        EXPECT_EQ (readZoomSetting (file()), level);
    }
    // The exact text is pinned because files already on users' disks must stay readable. Carriage
    // returns are taken out first, so the comparison holds with either kind of line end.
    EXPECT_EQ (file().loadFileAsString().removeCharacters ("\r").trim(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<MorvelOneZoom percent=\"200\"/>");
    EXPECT_FALSE (writeZoomSetting (file(), 110)) << "not a level";
    EXPECT_EQ (readZoomSetting (file()), 200) << "the refused write left the file as it was";
    EXPECT_TRUE (writeZoomSetting (folder.getChildFile ("new/zoom.xml"), 75)) << "a missing folder is made";
}

TEST_F (ZoomFile, AFileThatNamesNoLevelIsNoChoice)
{
    // The value must be spelled exactly as a level: 0100 is refused although it equals 100, and so
    // are an exponent, a sign and a percent mark. The last text names a valid level, but its
    // elements are not closed, so the document as a whole does not count.
    const char* texts[] = {
        "",
        "not xml at all",
        "<MorvelOneZoom/>",
        "<MorvelOneZoom percent=\"110\"/>",
        "<MorvelOneZoom percent=\"1e2\"/>",
        "<MorvelOneZoom percent=\"-100\"/>",
        "<MorvelOneZoom percent=\"100 %\"/>",
        "<MorvelOneZoom percent=\"0100\"/>",
        "<SomethingElse percent=\"100\"/>",
        "<MorvelOneZoom percent=\"100\"><a><a><a>",
    };
    for (const auto* text : texts)
    {
        ASSERT_TRUE (file().replaceWithText (text));
        EXPECT_FALSE (readZoomSetting (file()).has_value()) << text;
        EXPECT_EQ (file().loadFileAsString(), juce::String (text)) << "read, never rewritten";
    }
    // Spaces around the number are allowed, and an unknown attribute or child element does not
    // spoil the level.
    ASSERT_TRUE (
        file().replaceWithText ("<MorvelOneZoom percent=\" 150 \" future=\"x\"><Later/></MorvelOneZoom>"));
    EXPECT_EQ (readZoomSetting (file()), 150) << "what a later release adds is left aside";
    file().deleteFile();
    // The path now exists but is not a file, so a test for existence alone would not be enough to
    // read it.
    ASSERT_TRUE (file().createDirectory());
    EXPECT_FALSE (readZoomSetting (file()).has_value()) << "a folder in its place";
}

// Runs the zoom on a bare component in place of the real editor, so the sizes it sets can be
// checked without a panel. Each test builds its EditorZoom as a local variable, which is therefore
// destroyed before the component it was given.
class EditorZoomTest : public ZoomFile
{
protected:
    // The default screen is large enough for the 2400 x 1460 of 200 %, so the screen limits a
    // level only in cases that pass a smaller one.
    static EditorZoom::Desktop desktop (double desktopScale, double frameworkScale, int screenWidth = 3840,
                                        int screenHeight = 2160)
    {
        return {desktopScale, frameworkScale, {0, 0, screenWidth, screenHeight}};
    }
    juce::Component editor;
};

TEST_F (EditorZoomTest, StartsAtTheDesktopsScaleOrTheUsersChoiceAsLargeAsTheScreenHolds)
{
    struct Case
    {
        const char* what;
        double desktopScale, frameworkScale;
        int screenWidth, screenHeight;
        int stored; ///< 0: none
        int expected;
    };
    // Without a stored choice, the level follows the desktop's scale divided by what the framework
    // already applies: 2 / 1 gives 200, 2 / 2 gives 100. A stored choice replaces that result, as
    // 75 does on a desktop of scale 2. The screen limits both: a stored 200 on 1920 x 1080 opens
    // at 125.
    const Case cases[] = {
        {"a plain screen", 1.0, 1.0, 1920, 1200, 0, 100},
        {"GDK_SCALE 2, which the framework does not apply", 2.0, 1.0, 3840, 2160, 0, 200},
        {"the framework applies the desktop's 2 itself", 2.0, 2.0, 1920, 1080, 0, 100},
        {"Xft.dpi 144", 1.5, 1.0, 2560, 1440, 0, 150},
        {"Xft.dpi 120", 1.25, 1.0, 2560, 1440, 0, 125},
        {"a 1366 x 768 laptop", 1.0, 1.0, 1366, 768, 0, 75},
        {"the user's 150", 1.0, 1.0, 1920, 1200, 150, 150},
        {"the user's 200 on a screen that holds 125", 1.0, 1.0, 1920, 1080, 200, 125},
        {"the user's 75 on a large screen", 2.0, 1.0, 3840, 2160, 75, 75},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The cases share one folder, so a choice stored by an earlier case would otherwise
        // override the desktop's scale in this one.
        file().deleteFile();
        if (c.stored != 0)
        {
            ASSERT_TRUE (writeZoomSetting (file(), c.stored));
        }
        EditorZoom zoom (editor, file(),
                         desktop (c.desktopScale, c.frameworkScale, c.screenWidth, c.screenHeight));
        EXPECT_EQ (zoom.startLevel(), c.expected);
    }
}

TEST_F (EditorZoomTest, MenuAndKeysSizeTheEditorAndRememberTheChoice)
{
    EditorZoom zoom (editor, file(), desktop (1.0, 1.0));
    int zooms = 0;
    zoom.onZoom = [&zooms] { ++zooms; };
    editor.setSize (1200, 730);

    zoom.choose (150);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (1800, 1095));
    EXPECT_EQ (readZoomSetting (file()), 150);
    EXPECT_EQ (zooms, 1);

    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    struct KeyCase
    {
        juce::KeyPress key;
        int expectedWidth;
    };
    // The rows depend on their order: each key acts on the size the row before it left, beginning
    // at the 1800 of the 150 chosen above. Moving or removing a row changes the widths expected
    // after it.
    const KeyCase keys[] = {
        {juce::KeyPress ('=', ctrl, '='), 2400},
        {juce::KeyPress ('+', ctrl | juce::ModifierKeys::shiftModifier, '+'), 2400}, // stays at the top
        {juce::KeyPress ('-', ctrl, '-'), 1800},
        {juce::KeyPress (juce::KeyPress::numberPadSubtract, ctrl, 0), 1500},
        {juce::KeyPress (juce::KeyPress::numberPadAdd, ctrl, 0), 1800},
        {juce::KeyPress ('-', ctrl, '-'), 1500},
        {juce::KeyPress ('-', ctrl, '-'), 1200},
        {juce::KeyPress ('-', ctrl, '-'), 900},
        {juce::KeyPress ('-', ctrl, '-'), 900}, // stays at the bottom
    };
    for (const auto& k : keys)
    {
        SCOPED_TRACE (k.key.getTextDescription());
        // A key at either end changes no size but is still reported as used, so it does not pass
        // on to other handlers.
        EXPECT_TRUE (zoom.keyPressed (k.key));
        EXPECT_EQ (editor.getWidth(), k.expectedWidth);
        EXPECT_EQ (readZoomSetting (file()), zoomLevelForWidth (k.expectedWidth)) << "remembered";
    }

    // Keys that are not the zoom's, some of them the panel's own (notes, the step grid's + and -).
    for (const auto& key :
         {juce::KeyPress ('-', 0, '-'), juce::KeyPress ('=', 0, '='), juce::KeyPress ('0', 0, '0'),
          juce::KeyPress ('z', ctrl, 'z'), juce::KeyPress ('-', ctrl | juce::ModifierKeys::altModifier, '-'),
          juce::KeyPress ('1', ctrl, '1')})
        EXPECT_FALSE (zoom.keyPressed (key)) << key.getTextDescription();
    EXPECT_EQ (editor.getWidth(), 900);

    // Ctrl 0: the desktop's size, and the choice forgotten so the desktop's scale rules again.
    EXPECT_TRUE (zoom.keyPressed (juce::KeyPress ('0', ctrl, '0')));
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (1200, 730));
    EXPECT_FALSE (file().exists());
    // Stores a choice again, since Ctrl 0 has already deleted the file. Without this line the
    // check that the menu's item forgets the choice would pass with nothing to forget.
    zoom.choose (125);
    zoom.choose (desktopZoomItem);
    EXPECT_EQ (editor.getWidth(), 1200);
    EXPECT_FALSE (file().exists());
    zoom.choose (110);
    EXPECT_EQ (editor.getWidth(), 1200) << "not a level: nothing";
}

TEST_F (EditorZoomTest, AHostsScaleIsNotAppliedTwice)
{
    // GDK_SCALE 2, which the framework does not apply in a plug-in: the editor opens at 200 %; a host that
    // then draws it at 2 itself brings it back to 100 %.
    EditorZoom zoom (editor, file(), desktop (2.0, 1.0));
    editor.setSize (2400, 1460);
    // The desktop's 2 divided by the host's 2 leaves 1, so the editor returns to the 1200 of 100
    // %.
    zoom.hostScaleChanged (2.0f);
    EXPECT_EQ (editor.getWidth(), 1200);
    // A level the user chose stays as chosen.
    zoom.choose (150);
    // With the host back at 1, the desktop's scale alone would call for 2400. The width stays at
    // 1800 because the chosen 150 takes precedence.
    zoom.hostScaleChanged (1.0f);
    EXPECT_EQ (editor.getWidth(), 1800);
}

using ZoomOnThePanel = PanelFixture;

TEST_F (ZoomOnThePanel, TheControlInTheOutputBoxShowsTheScaleAndItsMenuTheLevels)
{
    auto* zoomButton = findInside<ZoomButton> (editor());
    ASSERT_NE (zoomButton, nullptr);
    auto& button = *zoomButton;
    EXPECT_EQ (button.getParentComponent(), &panel());
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (920, 108, 84, 16));
    struct Case
    {
        int width, height;
        const char* text;
        int ticked;
    };
    // The text shows the scale really drawn, and the tick marks the nearest level. At 910 x 490
    // the height decides: 490 / 730 is 67 %, less than 910 / 1200, which is 76 %. The tick then
    // goes to 75, as it does at 50 %, since no smaller level exists.
    const Case cases[] = {{1200, 730, "ZOOM 100 %", 100},
                          {1800, 1095, "ZOOM 150 %", 150},
                          {900, 548, "ZOOM 75 %", 75},
                          {910, 490, "ZOOM 67 %", 75}, // jalv's Qt window
                          {600, 365, "ZOOM 50 %", 75}};
    for (const auto& c : cases)
    {
        editor().setSize (c.width, c.height);
        EXPECT_EQ (button.getButtonText(), juce::String (c.text)) << c.width;
        EXPECT_EQ (button.shownLevel(), c.ticked) << c.width;
    }

    std::vector<std::tuple<int, juce::String, bool>> items;
    const auto menu = zoomMenu (150);
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Titles and separators cannot be chosen, so they are left out and the comparison covers
        // the selectable items, their order and their ticks.
        if (!item.isSectionHeader && !item.isSeparator)
            items.emplace_back (item.itemID, item.text, item.isTicked);
    }
    const std::vector<std::tuple<int, juce::String, bool>> expected{
        {75, "75 %", false},  {100, "100 %", false}, {125, "125 %", false},
        {150, "150 %", true}, {200, "200 %", false}, {desktopZoomItem, "The desktop's size", false}};
    EXPECT_EQ (items, expected);
}

// Sends the keys to the real editor instead of to EditorZoom, which shows that it passes them on
// and keeps its file in the bank's folder. Stepping back to 100 stores 100 as a choice, unlike
// Ctrl 0, which deletes the file.
TEST_F (ZoomOnThePanel, CtrlPlusAndMinusAreRememberedBesideTheUserBank)
{
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    EXPECT_TRUE (editor().keyPressed (juce::KeyPress ('=', ctrl, '=')));
    EXPECT_EQ (editor().getBounds(), juce::Rectangle<int> (1500, 912));
    EXPECT_EQ (readZoomSetting (bankFolder.getChildFile ("zoom.xml")), 125);
    EXPECT_TRUE (editor().keyPressed (juce::KeyPress ('-', ctrl, '-')));
    EXPECT_EQ (editor().getWidth(), 1200);
    EXPECT_EQ (readZoomSetting (bankFolder.getChildFile ("zoom.xml")), 100);
}
} // namespace panel_tests
