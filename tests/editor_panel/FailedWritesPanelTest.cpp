// A write the panel asks for that fails (a slot, a favourite, the default mapping) is told on the display,
// and the panel shows the state that is stored, not the one that was asked for.

#include "PanelTestSupport.h"

#include "../../editor/play/ControlMenus.h"

using namespace morvel;

namespace panel_tests
{
struct FailedWritesPanel : PanelFixture
{
    /** Whether the display shows the text whole (its message line is one line that cuts with dots). */
    bool fitsTheDisplay (const juce::String& text)
    {
        const juce::Font font (juce::Font::getDefaultMonospacedFontName(), 10.5f, juce::Font::bold);
        return font.getStringWidthFloat (text) <= (float) panelPart<OledView> (panel()).getWidth() - 24.0f;
    }

    /** The bank folder becomes a file: nothing can be created in it from now on. */
    void blockTheFolder()
    {
        ASSERT_TRUE (bankFolder.deleteRecursively());
        ASSERT_TRUE (bankFolder.replaceWithText ("not a folder"));
    }
};

TEST_F (FailedWritesPanel, EachFailedWriteIsToldOnTheDisplay)
{
    blockTheFolder();
    auto& display = panelPart<OledView> (panel());

    PanelInsideView::widgets (panel()).userSlotBox.setSelectedId (5, juce::dontSendNotification);
    PanelInsideView::widgets (panel()).presetNameField.setText ("my bass");
    PanelInsideView::widgets (panel()).saveButton.onClick();
    EXPECT_EQ (display.currentMessage(), "SAVE FAILED: BANK FILE CANNOT BE WRITTEN");
    for (const char* text :
         {"SAVE FAILED: BANK FILE CANNOT BE WRITTEN", "SAVE FAILED: OLD BANK COULD NOT BE KEPT",
          "SAVE FAILED: NO FOLDER FOR THE USER BANK", "USER BANK DOES NOT READ: NO USER PROGRAMS",
          "OLD BANK KEPT: user_presets unreadable (2).xml", "FAVOURITES NOT SAVED: FILE CANNOT BE WRITTEN",
          "MAPPING NOT SAVED: FILE CANNOT BE WRITTEN"})
        EXPECT_TRUE (fitsTheDisplay (text)) << text;
    EXPECT_EQ (PanelInsideView::widgets (panel()).userSlotBox.getItemText (4), "U005")
        << "the slot does not show as saved";
    EXPECT_EQ (processor().getCurrentProgram(), 0);

    auto& browser = panelPart<ProgramBrowser> (panel());
    panel().openProgramBrowser();
    browser.toggleFavourite (7);
    EXPECT_EQ (display.currentMessage(), "FAVOURITES NOT SAVED: FILE CANNOT BE WRITTEN");
    EXPECT_TRUE (browser.list().favouritePrograms().empty()) << "the star is not shown as made";

    std::vector<juce::String> told;
    control_menus::applyLearnChoice (processor(), "cutoff", control_menus::saveMappingAsDefault,
                                     [&told] (const juce::String& text) { told.push_back (text); });
    control_menus::applyOptionChoice (processor(), control_menus::saveMappingDefault, panel(),
                                      [&told] (const juce::String& text) { told.push_back (text); });
    EXPECT_EQ (told, (std::vector<juce::String> (2, "MAPPING NOT SAVED: FILE CANNOT BE WRITTEN")));
}

TEST_F (FailedWritesPanel, AWrittenMappingIsToldAndABankThatDidNotReadIsToldWhenThePanelOpens)
{
    std::vector<juce::String> told;
    control_menus::applyOptionChoice (processor(), control_menus::saveMappingDefault, panel(),
                                      [&told] (const juce::String& text) { told.push_back (text); });
    EXPECT_EQ (told, std::vector<juce::String>{"MAPPING SAVED AS DEFAULT"});

    closeEditor();
    bankFolder.getChildFile ("user_presets.xml").replaceWithText ("<MorvelOneUserBank><Preset");
    MorvelOneAudioProcessor damaged (bankFolder);
    MorvelOneAudioProcessorEditor editor (damaged);
    EXPECT_EQ (panelPart<OledView> (panelOf (editor)).currentMessage(),
               "USER BANK DOES NOT READ: NO USER PROGRAMS");
    damaged.editorBeingDeleted (&editor);
}
} // namespace panel_tests
