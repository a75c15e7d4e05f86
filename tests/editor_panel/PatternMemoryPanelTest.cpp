// The pattern memory's window: slot clicks queue or play at once, what the grid shows, chain text and
// length through the edit history, GENERATE, and copy and paste of a slot and a bank as text.
#include "PanelTestSupport.h"

#include "../../editor/PatternMemoryPanel.h"
#include "../../editor/ui/Colours.h"
#include "../../engine/sequencer/PatternGenerator.h"

using namespace morvel;

namespace panel_tests
{
namespace
{
using PatternMemoryWindow = PanelFixture;

// Gates all sixteen steps and gives them the same offset, so a single number is enough to tell
// which slot's content ended up where.
PatternBytes stepsWith (int semis)
{
    PatternBytes bytes;
    bytes.stepFlags.fill (StepFlag::Gate);
    bytes.stepSemis.fill ((int8_t) semis);
    return bytes;
}

// Samples a point 3 pixels in from the cell's left edge, past the frame drawn at the edge itself,
// to get the fill. Slot 33, for example, is column 1 in row 2.
juce::Colour colourAtCell (const juce::Image& image, int slot)
{
    const int column = slot % 16, row = slot / 16;
    return image.getPixelAt (PatternMemoryPanel::gridLeft + column * PatternMemoryPanel::cellWidth + 3,
                             PatternMemoryPanel::gridTop + row * PatternMemoryPanel::cellHeight + 12);
}
} // namespace

TEST_F (PatternMemoryWindow, ASlotClickQueuesItShiftPlaysItAtOnceAndTheGridShowsBoth)
{
    // The window works on the panel's own edit history, so its edits can be undone from there like
    // those made on the panel.
    PatternMemoryPanel window (processor(), PanelInsideView::history (panel()));
    // Two columns and one row in gives 1 * 16 + 2 = 18; a point outside the grid gives -1.
    EXPECT_EQ (
        PatternMemoryPanel::slotAt ({PatternMemoryPanel::gridLeft + 2 * PatternMemoryPanel::cellWidth + 5,
                                     PatternMemoryPanel::gridTop + PatternMemoryPanel::cellHeight + 5}),
        18);
    EXPECT_EQ (PatternMemoryPanel::slotAt ({2, 2}), -1);

    window.clickSlot (18, false);
    // A plain click asks for the bare slot number, while a shift click adds atOnceBit to it.
    EXPECT_EQ (processor().patternMemory.takeRequest(), 18);
    window.clickSlot (5, true);
    EXPECT_EQ (processor().patternMemory.takeRequest(), 5 | PatternMemory::atOnceBit);
    // Messages name a slot by bank letter and a number from 1, so slot 5 is A6.
    EXPECT_EQ (window.message(), "PLAYING A6");

    // What a person sees: the playing slot lit, the queued one framed on a dark cell.
    processor().patternMemory.queued.store (33);
    window.resized();
    const auto image = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
    // The clicks above only left requests, so slot 0 is still the one playing.
    EXPECT_EQ (colourAtCell (image, 0), ui::colours::amber);
    EXPECT_NE (colourAtCell (image, 33), ui::colours::amber);
    // The very first pixel column of slot 33's cell, where the frame runs.
    const auto frame =
        image.getPixelAt (PatternMemoryPanel::gridLeft + 1 * PatternMemoryPanel::cellWidth + 0,
                          PatternMemoryPanel::gridTop + 2 * PatternMemoryPanel::cellHeight + 12);
    EXPECT_EQ (frame, ui::colours::glow);
    // The picture is kept for looking at; the checks above work on the image in memory.
    snapshotFolder().createDirectory();
    juce::FileOutputStream out (snapshotFolder().getChildFile ("pattern_memory.png"));
    juce::PNGImageFormat().writeImageToStream (image, out);
}

TEST_F (PatternMemoryWindow, ChainTextAndLengthAreUndoableAndMalformedTextChangesNothing)
{
    PatternMemoryPanel window (processor(), PanelInsideView::history (panel()));
    auto& memory = processor().patternMemory;
    window.applyChainText ("A1 A1 B5");
    EXPECT_EQ (patternChainToString (memory.chain()), "A1 A1 B5");
    EXPECT_TRUE (memory.chainOn());

    window.applyChainText ("A1 Q7");
    // The message quotes the entry that failed, and the range it names covers four banks of
    // sixteen slots.
    EXPECT_EQ (window.message(), "NOT A PATTERN SLOT IN THE CHAIN: \"Q7\" (A1 TO D16)");
    EXPECT_EQ (patternChainToString (memory.chain()), "A1 A1 B5");

    // The length goes to the playing slot, here slot 0.
    window.setPlayingLength (7);
    EXPECT_EQ (memory.length (0), 7);
    // Makes two changes, the slot's length and the arp rate, and each becomes a step of its own in
    // the history.
    window.playTripletBar();
    EXPECT_EQ (memory.length (0), 12);
    EXPECT_EQ (juce::roundToInt (parameterValue ("arp_rate")), 4);

    auto& history = PanelInsideView::history (panel());
    // Four undos walk back over the rate, length 12, length 7 and the chain. The refused text must
    // have left no step, or these undos would be one short.
    history.undo(); // the rate
    history.undo(); // 12
    EXPECT_EQ (memory.length (0), 7);
    history.undo();
    EXPECT_EQ (memory.length (0), 16);
    history.undo();
    // Undoing the chain text also switches the chain off again, as applying it had switched it on.
    EXPECT_EQ (memory.chain().count, 0);
    EXPECT_FALSE (memory.chainOn());
    history.redo();
    EXPECT_EQ (patternChainToString (memory.chain()), "A1 A1 B5");
}

TEST_F (PatternMemoryWindow, GenerateFillsThePlayingSlotAsOneUndoableStep)
{
    PatternMemoryPanel window (processor(), PanelInsideView::history (panel()));
    const auto before = processor().patternMemory.content();
    window.generate (42);
    PatternGeneratorSettings settings;
    // An empty result means that the text was understood. These have to be the values the window
    // starts with, as generate above ran with its settings field untouched.
    ASSERT_EQ (parsePatternGeneratorSettings ("density=0.7,accent=0.25,slide=0.15,scale=minor", settings),
               "");
    // The same seed and settings give the same steps, so the window's result can be compared with
    // a direct call.
    EXPECT_EQ (processor().acidPattern.load(), generatePattern (42, settings).steps);
    EXPECT_EQ (window.message(), "GENERATED A1 SEED 42");

    // The step chances come and go with the steps.
    widget_tests::childOf<juce::TextEditor> (window, "Generator settings")->setText ("density=1,chance=0.5");
    window.generate (7);
    // A chance of 0.5 in the settings is kept as 50 percent for each step; 100, checked below, is
    // the value without that setting.
    EXPECT_EQ (processor().patternMemory.stepChance (0, 3), 50);
    widget_tests::childOf<juce::TextEditor> (window, "Generator settings")->setText ("density=2");
    // Refused settings must leave no step behind, or the undo below would take back this attempt
    // and not the pattern of seed 7.
    window.generate (8);
    EXPECT_EQ (window.message(), "THE GENERATOR'S DENSITY IS 0 TO 1 (AT MOST THREE DECIMALS), NOT \"2\"");
    PanelInsideView::history (panel()).undo();
    EXPECT_EQ (processor().acidPattern.load(), generatePattern (42, settings).steps);
    EXPECT_EQ (processor().patternMemory.stepChance (0, 3), 100);
    PanelInsideView::history (panel()).undo();
    EXPECT_TRUE (processor().patternMemory.content() == before);
}

TEST_F (PatternMemoryWindow, SlotsAndBanksCopyAndPasteAsTextAndMalformedTextIsRefused)
{
    PatternMemoryPanel window (processor(), PanelInsideView::history (panel()));
    auto& memory = processor().patternMemory;
    for (int slot = 0; slot < 16; ++slot)
    {
        // Gives each slot of bank A its own content: slot 0 has offset -8 and length 16, slot 15
        // has offset 7 and length 1. A slot pasted to the wrong place would be noticed.
        memory.storeSlotSteps (slot, stepsWith (slot - 8));
        memory.setLength (slot, 16 - slot);
    }
    const auto slotText = window.copySlotText();
    // Copies the playing slot 0: each step is its flag value, a colon and its offset, where 1 is
    // the Gate bit alone.
    EXPECT_EQ (slotText,
               "1:-8;1:-8;1:-8;1:-8;1:-8;1:-8;1:-8;1:-8;1:-8;1:-8;1:-8;1:-8;1:-8;1:-8;1:-8;1:-8 length=16");
    const auto bankText = window.copyBankText();

    memory.jumpTo (20); // B5 plays: paste into it, and the bank into B
    // The line break at the end must not make the text invalid.
    EXPECT_TRUE (window.pasteSlotText (slotText + "\n"));
    EXPECT_EQ (memory.slotSteps (20), stepsWith (-8));
    // Goes into the bank of the playing slot, so it also overwrites the slot pasted just before:
    // slot 20 now has offset -4.
    EXPECT_TRUE (window.pasteBankText (bankText));
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ (memory.slotSteps (16 + i), stepsWith (i - 8));
        EXPECT_EQ (memory.length (16 + i), 16 - i);
    }
    // Pasting a bank takes one step per slot, so sixteen undos remove it and leave the earlier
    // paste into slot 20 in place.
    for (int i = 0; i < 16; ++i)
        PanelInsideView::history (panel()).undo();
    EXPECT_EQ (memory.slotSteps (20), stepsWith (-8)); // back to the pasted slot
    EXPECT_EQ (memory.slotSteps (17), PatternBytes{});

    // Covers empty text, too few steps, a stray character after the last offset, a length above 16
    // and a length written with a leading zero.
    const std::vector<std::pair<juce::String, juce::String>> slotRefusals{
        {"", "NOT A PATTERN: SIXTEEN FLAGS:OFFSET STEPS JOINED BY ';'"},
        {"1:0;1:0", "NOT A PATTERN: SIXTEEN FLAGS:OFFSET STEPS JOINED BY ';'"},
        {"1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0x",
         "NOT A PATTERN: SIXTEEN FLAGS:OFFSET STEPS JOINED BY ';'"},
        {"1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0 length=17",
         "A PATTERN'S LENGTH IS LENGTH=1 TO LENGTH=16"},
        {"1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0;1:0 length=07",
         "A PATTERN'S LENGTH IS LENGTH=1 TO LENGTH=16"},
    };
    const auto content = memory.content();
    for (const auto& [text, message] : slotRefusals)
    {
        EXPECT_FALSE (window.pasteSlotText (text)) << text;
        EXPECT_EQ (window.message(), message) << text;
    }
    EXPECT_FALSE (window.pasteBankText (slotText));
    EXPECT_EQ (window.message(), "A BANK IS SIXTEEN PATTERN LINES");
    // Lengths run down from 16 on the first line, so length=3 stands only on the line of slot 13,
    // the fourteenth, which the message has to name.
    EXPECT_FALSE (window.pasteBankText (bankText.replace ("length=3", "length=x")));
    EXPECT_EQ (window.message(), "LINE 14: A PATTERN'S LENGTH IS LENGTH=1 TO LENGTH=16");
    EXPECT_TRUE (memory.content() == content);
}

TEST_F (PatternMemoryWindow, ThePatternMenuOffersIt)
{
    auto menu = PanelInsideView::patternMenu (panel()).build();
    bool found = false;
    // Looks through the top level only, so the entry may not be tucked away in a submenu.
    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
        found = found || item.getItem().text == "Pattern memory...";
    EXPECT_TRUE (found);
}
} // namespace panel_tests
