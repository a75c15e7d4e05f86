// The browser's menu for a user slot: right-click opens it on the row, and each item reaches the bank
// through the file or name it was given, shows the new name in the list and tells what happened.

#include "editor/browser/UserSlotActions.h"
#include "../support/UniqueScratchFolder.h"
#include "WidgetTestSupport.h"
#include "editor/browser/ProgramBrowser.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace
{
// The slot actions work on a real preset manager and browser, while the file chooser, name dialog
// and confirmation are replaced by functions that answer before they return. A test therefore sets
// nextFile or nextName first, calls choose(), and can check the bank, the list and the messages on
// the very next line.
struct UserSlotActionsRig : ::testing::Test
{
    // Declared first so that the framework is up before the processor and browser are built and
    // goes down after them. The order below matters too: presets refers into processor, and
    // actions refers to presets and browser.
    juce::ScopedJuceInitialiser_GUI framework;
    widget_tests::ScratchProcessor processor;
    PresetManager& presets = processor.get().presetManager;
    ProgramBrowser browser;
    std::vector<juce::String> told;
    UserSlotActions actions{presets, browser, [this] (const juce::String& text) { told.push_back (text); }};
    juce::File outside = uniqueScratchFolder ("morvel-slot-actions");
    juce::File nextFile;   ///< what the stand-in chooser gives
    juce::String nextName; ///< what the stand-in name dialog gives
    // One entry for each chooser opened, in order: true for saving, false for loading.
    std::vector<bool> chooserModes;

    UserSlotActionsRig()
    {
        outside.createDirectory();
        actions.chooseFile = [this] (bool forSaving, const juce::String&, const juce::String&,
                                     const juce::String&, std::function<void (juce::File)> done)
        {
            chooserModes.push_back (forSaving);
            done (nextFile);
        };
        actions.askForName = [this] (const juce::String&, std::function<void (juce::String)> done)
        { done (nextName); };
        actions.confirm = [] (const juce::String&, std::function<void()> done) { done(); };
        browser.setBounds (0, 0, ProgramBrowser::designWidth, ProgramBrowser::designHeight);
        // One factory row and the user programs 100 to 102, which are the slots 0 to 2.
        std::vector<ProgramList::Program> programs{{0, presets.programName (0), "ACID"}};
        for (int program = 100; program < 103; ++program)
            programs.push_back ({program, presets.programName (program), "USER"});
        browser.open (std::move (programs), {}, 0);
    }
    ~UserSlotActionsRig() override { outside.deleteRecursively(); }

    juce::String rowName (int program) const
    {
        // A negative row means the program is not listed; it must be caught before the cast to
        // size_t, which would make it a huge index.
        const auto row = browser.list().rowOfProgram (program);
        return row < 0 ? juce::String() : browser.list().rows()[(size_t) row].text;
    }

    /** Runs the menu item of that text for the program; false when it is missing or disabled. */
    bool choose (int program, const juce::String& text)
    {
        // Built anew on each call, so the enabled items follow what the slot holds now. The
        // iterator looks at the top level of the menu, not into submenus.
        auto menu = actions.menuFor (program);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            if (item.text == text)
            {
                if (!item.isEnabled || item.action == nullptr)
                    return false;
                item.action();
                return true;
            }
        }
        return false;
    }

    // Fills a slot from program 12. This goes straight to the presets and not through the actions,
    // so the row's name is set here by hand. A failed ASSERT leaves only this helper; the calling
    // test runs on.
    void saveProgram12Into (int slot, const juce::String& name)
    {
        presets.selectProgram (12);
        ASSERT_TRUE (presets.saveToUserSlot (slot, name).saved);
        browser.setProgramName (100 + slot, presets.programName (100 + slot));
    }
};
} // namespace

TEST_F (UserSlotActionsRig, RightClickOnAUserRowOpensItsMenuWithoutChangingTheSound)
{
    std::vector<int> menus, auditioned;
    browser.onUserSlotMenu = [&menus] (int program) { menus.push_back (program); };
    browser.onAudition = [&auditioned] (int program) { auditioned.push_back (program); };
    const auto rowPoint = [this] (int program)
    {
        // The rows start 74 down, and 5 more lands inside the row: row 0 is clicked at y = 79. No
        // scroll offset is added, so the list must stand at its top.
        return juce::Point<float> (
            100.0f,
            74.0f + (float) (browser.list().rowOfProgram (program) * ProgramBrowser::rowHeight) + 5.0f);
    };

    browser.mouseDown (
        widget_tests::mouseAt (browser, rowPoint (101), juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (browser.highlightedProgram(), 101);
    EXPECT_TRUE (auditioned.empty());
    // The same button on a factory row: it is auditioned, and the menu list still holds only the
    // 101 of the first click.
    browser.mouseDown (
        widget_tests::mouseAt (browser, rowPoint (0), juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (menus, std::vector<int>{101});
    EXPECT_EQ (auditioned, std::vector<int>{0})
        << "the menu does not change the sound; a factory row plays as before";
}

TEST_F (UserSlotActionsRig, ExportImportRenameAndDeleteReachTheBankAndTheList)
{
    EXPECT_FALSE (choose (101, "Export...")) << "an empty slot has nothing to export";
    EXPECT_FALSE (choose (101, "Rename..."));
    saveProgram12Into (0, "first");

    // The export writes this file and the import reads it back, so slot 102 gets its contents by
    // way of the disk and the order of the two choices matters.
    nextFile = outside.getChildFile ("first.morvelpreset");
    ASSERT_TRUE (choose (100, "Export..."));
    ASSERT_TRUE (choose (102, "Import into slot..."));
    EXPECT_EQ (chooserModes, (std::vector<bool>{true, false}));
    EXPECT_EQ (rowName (102), "FIRST");
    EXPECT_EQ (presets.getPreset (102).values, presets.getPreset (100).values);

    nextName = "renamed";
    ASSERT_TRUE (choose (102, "Rename..."));
    EXPECT_EQ (rowName (102), "RENAMED");
    ASSERT_TRUE (choose (100, "Delete"));
    EXPECT_EQ (rowName (100), "USER 001");
    EXPECT_TRUE (presets.getPreset (100).values.empty());
    // The messages count slots from 1, so program 102 is U003. The two choices refused at the
    // start left no message.
    EXPECT_EQ (told, (std::vector<juce::String>{"EXPORTED U001", "IMPORTED INTO U003", "RENAMED U003",
                                                "DELETED U001"}));

    nextFile = outside.getChildFile ("broken.morvelpreset");
    nextFile.replaceWithText ("<MorvelOnePreset/>");
    // The item itself runs, so choose() gives true although the import is refused; the refusal
    // shows only in the last message and in the row keeping its name.
    ASSERT_TRUE (choose (102, "Import into slot..."));
    EXPECT_EQ (told.back(), "IMPORT REFUSED: NO FORMAT VERSION: FORMATVERSION IS NOT A WHOLE NUMBER FROM 1");
    EXPECT_EQ (rowName (102), "RENAMED");
}

TEST_F (UserSlotActionsRig, TheBankExportsAndImportsWithTheNamesShown)
{
    saveProgram12Into (1, "mine");
    nextFile = outside.getChildFile ("bank.xml");
    ASSERT_TRUE (choose (100, "Export user bank..."));
    // Deleted behind the actions' back, so no message is added and the row has to be renamed by
    // hand. The import below must then bring the name back to the list by itself.
    ASSERT_TRUE (presets.deleteUserSlot (1).saved);
    browser.setProgramName (101, presets.programName (101));
    ASSERT_TRUE (choose (100, "Import user bank..."));
    EXPECT_EQ (rowName (101), "MINE");
    EXPECT_EQ (told, (std::vector<juce::String>{"USER BANK EXPORTED", "1 USER PROGRAMS IMPORTED"}));
}
