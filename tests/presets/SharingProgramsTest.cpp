// Programs and banks leave and enter the user bank through files: export, import into a slot, a whole bank,
// rename and delete. A refused file or a failed bank write changes nothing.

#include "PresetTestSupport.h"
#include "presets/FactoryData.h"
#include "presets/PresetFile.h"

#include <cstring>

using namespace morvel;

namespace
{
// Calls here use two numberings: user slot n is program 100 + n. Saving, importing, renaming and
// deleting take the slot, while getPreset, setCurrentProgram and exportProgram take the program
// number.
struct SharingProgramsTest : ProcessorWithScratchBank
{
    ScratchFolder outside; ///< where shared files go: not the bank folder
    PresetManager& presets() { return processor->presetManager; }

    /** A user program in slot with values no factory program has. */
    void saveOddProgram (int slot, const juce::String& name)
    {
        // Loading a factory program first gives all other parameters a known start, whatever the
        // test did before.
        processor->setCurrentProgram (12);
        setParameter (*processor, "cutoff", 1234.567f);
        setParameter (*processor, "resonance", 0.3333f);
        setParameter (*processor, "osc2_semi", -7.0f);
        processor->acidPattern.store (stockPattern (5));
        // ASSERT leaves only this helper, not the test that called it. The failure is still
        // recorded.
        ASSERT_TRUE (presets().saveToUserSlot (slot, name).saved);
    }

    // Puts a plain file where the bank folder was. No file can be created beneath it, so a bank
    // write fails even for a user whom folder permissions would not stop.
    void blockTheBankFolder()
    {
        ASSERT_TRUE (scratch.folder.deleteRecursively());
        ASSERT_TRUE (scratch.folder.replaceWithText ("not a folder"));
    }
};

// Compares name, pattern and values but not the category. Equal sizes plus every ID being found
// show that both hold the same IDs, and the values must match bit for bit.
void expectSameProgram (const Preset& a, const Preset& b)
{
    EXPECT_EQ (a.name, b.name);
    EXPECT_EQ (patternText (a.pattern), patternText (b.pattern));
    ASSERT_EQ (a.values.size(), b.values.size());
    for (const auto& [id, value] : a.values)
    {
        ASSERT_EQ (b.values.count (id), 1u) << id;
        EXPECT_EQ (std::memcmp (&value, &b.values.at (id), sizeof value), 0) << id;
    }
}
} // namespace

TEST_F (SharingProgramsTest, AnExportedProgramImportsIntoAnotherSlotAsTheSameProgram)
{
    saveOddProgram (3, "my lead");
    const auto file = outside.folder.getChildFile ("my lead.morvelpreset");
    // Slot 3 is exported by its program number 103, then imported by slot number 57 and looked up
    // as program 157.
    ASSERT_TRUE (presets().exportProgram (103, file).saved);
    // Selects a program that is neither the source nor the target, so an import that also switched
    // programs would be noticed.
    processor->setCurrentProgram (40);

    const auto imported = presets().importProgramFile (file, 57);
    EXPECT_TRUE (imported.saved);
    EXPECT_EQ (imported.message, "");
    expectSameProgram (presets().getPreset (103), presets().getPreset (157));
    EXPECT_EQ (processor->getCurrentProgram(), 40) << "an import stores; it does not change the sound";

    // In the bank file, as SAVE keeps it: another instance reads the same program.
    const auto fresh = freshInstance();
    expectSameProgram (presets().getPreset (103), fresh->presetManager.getPreset (157));
    // Loads the imported program into the sound as well: the parameter must give what setting
    // 1234.567 gives, and the pattern must follow.
    fresh->setCurrentProgram (157);
    EXPECT_EQ (parameterValue (*fresh, "cutoff"), appliedValue (*fresh, "cutoff", 1234.567f));
    EXPECT_EQ (patternText (fresh->acidPattern.load()), stockPattern5Text);
}

// The file reader leaves missing parameters out of its map, but a program stored by an import has
// them all, filled with the defaults from paramSpecs.
TEST_F (SharingProgramsTest, AFileThatLeavesParametersOutGivesTheirDefaultsAndTellsALaterVersion)
{
    const auto file = outside.folder.getChildFile ("later.morvelpreset");
    // The message asserted below follows from this text: mood is the 1 unknown item, and "inf" is
    // the 1 value that is not a number.
    file.replaceWithText (
        "<MorvelOnePreset formatVersion=\"3\" name=\"Shared\" mood=\"dark\">"
        "<Parameter id=\"cutoff\" value=\"800\"/><Parameter id=\"resonance\" value=\"inf\"/>"
        "</MorvelOnePreset>");
    const auto imported = presets().importProgramFile (file, 0);
    EXPECT_TRUE (imported.saved);
    // The import succeeds and still has something to say, so a message alone does not mean
    // failure; saved decides that.
    EXPECT_EQ (imported.message,
               "WRITTEN BY A LATER VERSION (FORMAT 3): READ WHAT THIS VERSION KNOWS, 1 UNKNOWN "
               "ITEM(S) LEFT OUT, 1 VALUE(S) NOT A NUMBER, DEFAULTS USED");
    const auto slot = presets().getPreset (100);
    // The name keeps its mixed case here, unlike one given to a rename, and the category is USER
    // although the file names none.
    EXPECT_EQ (slot.name, "Shared");
    EXPECT_EQ (slot.category, "USER");
    // Goes through every known parameter: resonance, whose value was dropped, gets its default
    // like those the file never mentions.
    for (const auto& spec : paramSpecs())
        EXPECT_EQ (slot.values.at (spec.id), std::string (spec.id) == "cutoff" ? 800.0f : spec.def)
            << spec.id;
}

TEST_F (SharingProgramsTest, ARefusedFileOrAFailedBankWriteLeavesTheSlotAsItWas)
{
    saveOddProgram (3, "kept");
    const auto before = presets().getPreset (103);
    // Taken as raw text, so a rewrite of the bank with the same programs but other bytes would be
    // noticed too.
    const auto bankBytes = scratch.bankFile().loadFileAsString();

    const auto broken = outside.folder.getChildFile ("broken.morvelpreset");
    broken.replaceWithText ("<MorvelOnePreset name=\"no version\"/>");
    const auto refused = presets().importProgramFile (broken, 3);
    EXPECT_FALSE (refused.saved);
    EXPECT_EQ (refused.message,
               "IMPORT REFUSED: NO FORMAT VERSION: FORMATVERSION IS NOT A WHOLE NUMBER FROM 1");
    expectSameProgram (before, presets().getPreset (103));
    EXPECT_EQ (scratch.bankFile().loadFileAsString(), bankBytes);

    const auto good = outside.folder.getChildFile ("good.morvelpreset");
    // Written outside the bank folder, so it can still be read once that folder is blocked. Its
    // placeholder program differs from the one in slot 3, so a wrongly applied import would show.
    ASSERT_TRUE (writePresetFile (good, PresetManager::placeholderPreset (9)));
    blockTheBankFolder();
    // The list is built in full before the loop starts, so all three calls run in this order
    // first. Each comparison therefore sees the slot after all three failures.
    for (const auto& result : {presets().importProgramFile (good, 3), presets().renameUserSlot (3, "other"),
                               presets().deleteUserSlot (3)})
    {
        EXPECT_FALSE (result.saved);
        EXPECT_TRUE (result.message.startsWith ("SAVE FAILED: ")) << result.message;
        expectSameProgram (before, presets().getPreset (103));
    }
}

TEST_F (SharingProgramsTest, RenameAndDeleteAreKeptInTheBank)
{
    saveOddProgram (3, "first");
    saveOddProgram (4, "second");
    // The outer spaces go before the cut: what remains is upper-cased and its first 22 characters
    // are kept. Had the two leading spaces counted, the name would end two characters sooner.
    EXPECT_TRUE (presets().renameUserSlot (3, "  renamed lead that is far too long  ").saved);
    EXPECT_TRUE (presets().deleteUserSlot (4).saved);
    const auto renamed = presets().getPreset (103);
    EXPECT_EQ (renamed.name, "RENAMED LEAD THAT IS F"); // upper case and cut as SAVE does
    // A rename changes only the name; the sound stored in the slot must survive it.
    EXPECT_EQ (renamed.values.at ("cutoff"), appliedValue (*processor, "cutoff", 1234.567f));

    const auto fresh = freshInstance();
    EXPECT_EQ (fresh->getProgramName (103), "RENAMED LEAD THAT IS F");
    // Placeholder names count from 1, so the emptied slot 4 is USER 005. It is back to a
    // placeholder in full, with no values and stock pattern 0.
    EXPECT_EQ (fresh->getProgramName (104), "USER 005");
    EXPECT_TRUE (fresh->presetManager.getPreset (104).values.empty());
    EXPECT_EQ (patternText (fresh->presetManager.getPreset (104).pattern), stockPattern0Text);
    // An empty name is not an error: the slot gets its placeholder name back, USER 004 for slot 3.
    EXPECT_TRUE (fresh->presetManager.renameUserSlot (3, "").saved);
    EXPECT_EQ (fresh->getProgramName (103), "USER 004");
}

TEST_F (SharingProgramsTest, ABankImportReplacesTheSlotsTheFileHoldsAndKeepsTheOthers)
{
    saveOddProgram (3, "shared");
    saveOddProgram (5, "shared too");
    const auto bank = outside.folder.getChildFile ("bank.xml");
    ASSERT_TRUE (presets().exportUserBank (bank).saved);
    const auto exported3 = presets().getPreset (103);

    // Another user's bank: slot 3 differs, slot 5 is not in the file, slot 8 is.
    const auto other = outside.folder.getChildFile ("other.xml");
    // Slot 3 collides with a program of this user, slot 8 is free, and slot 5 is left out. Neither
    // entry has a pattern, and each sets only cutoff.
    other.replaceWithText ("<MorvelOneUserBank><Preset slot=\"3\" name=\"THEIRS\" p_cutoff=\"500.0\"/>"
                           "<Preset slot=\"8\" name=\"NEW ONE\" p_cutoff=\"700.0\"/></MorvelOneUserBank>");
    const auto mine5 = presets().getPreset (105);
    const auto imported = presets().importUserBank (other);
    EXPECT_TRUE (imported.saved);
    EXPECT_EQ (imported.message, "2 USER PROGRAMS IMPORTED");
    EXPECT_EQ (presets().getPreset (103).name, "THEIRS");
    // Unlike the import of a single program, a bank import does not fill in defaults: the slot
    // holds just the value from the file. The missing pattern becomes stock pattern 0.
    EXPECT_EQ (presets().getPreset (103).values, (std::map<std::string, float>{{"cutoff", 500.0f}}));
    EXPECT_EQ (patternText (presets().getPreset (103).pattern), stockPattern0Text);
    expectSameProgram (mine5, presets().getPreset (105));
    // Read through a new instance, which shows that the import reached the bank file and not only
    // the memory of this one.
    EXPECT_EQ (freshInstance()->getProgramName (108), "NEW ONE");

    // The exported bank brings slot 3 back, bit for bit.
    EXPECT_TRUE (presets().importUserBank (bank).saved);
    expectSameProgram (exported3, presets().getPreset (103));
    expectSameProgram (exported3, freshInstance()->presetManager.getPreset (103));
}

TEST_F (SharingProgramsTest, ABrokenBankFileIsRefusedWholeAndNothingChanges)
{
    saveOddProgram (3, "mine");
    const auto before = presets().getPreset (103);
    const auto bankBytes = scratch.bankFile().loadFileAsString();
    // The root is never closed in the first text and belongs to a program file in the second. The
    // third is a proper bank, but 300 is no user slot, so nothing in it can be used and it is
    // refused instead of reporting zero imports.
    const std::pair<const char*, const char*> files[] = {
        {"<MorvelOneUserBank><Preset slot=\"3\" name=\"X\"/>", "IMPORT REFUSED: NOT A USER BANK"},
        {"<MorvelOnePreset formatVersion=\"1\"/>", "IMPORT REFUSED: NOT A USER BANK"},
        {"<MorvelOneUserBank><Preset slot=\"300\" name=\"X\"/></MorvelOneUserBank>",
         "IMPORT REFUSED: THE BANK HOLDS NO PROGRAMS"},
        {"", "IMPORT REFUSED: NOT A USER BANK"},
    };
    for (const auto& [text, message] : files)
    {
        SCOPED_TRACE (text);
        const auto file = outside.folder.getChildFile ("bank.xml");
        file.replaceWithText (text);
        const auto result = presets().importUserBank (file);
        EXPECT_FALSE (result.saved);
        EXPECT_EQ (result.message, message);
        expectSameProgram (before, presets().getPreset (103));
        // Memory and disk are checked separately, since either could change without the other.
        EXPECT_EQ (scratch.bankFile().loadFileAsString(), bankBytes);
    }
    // A missing file gets the same message as one that is not a bank.
    EXPECT_EQ (presets().importUserBank (outside.folder.getChildFile ("missing.xml")).message,
               "IMPORT REFUSED: NOT A USER BANK");
}
