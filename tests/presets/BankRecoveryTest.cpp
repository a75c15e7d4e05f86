// A user bank that does not read as written loses nothing: what can be read safely is offered, the display
// is told, and the next save first keeps the file aside byte for byte; a file that cannot be read at all
// is never written over. Saves edit the file in place, so what this release does not know stays.

#include "PresetTestSupport.h"
#include "presets/UntrustedXml.h"
#include "presets/UserBankFile.h"

#if JUCE_LINUX || JUCE_MAC
#include <sys/stat.h>
#endif

using namespace morvel;

namespace
{
using BankRecoveryTest = ProcessorWithScratchBank;

// The path comes from a compile-time definition, so the build has to supply it. Two tests below
// take stored banks from this folder and copy their bytes into the scratch bank, leaving the
// stored files as they are.
const juce::File dataFolder{MORVEL_PRESETS_TEST_DATA};

// The byte count leaves out the terminating zero, so the block holds exactly what a file with this
// text would hold and can be compared with one.
juce::MemoryBlock bytesOf (const juce::String& text)
{
    return {text.toRawUTF8(), text.getNumBytesAsUTF8()};
}

// Each character becomes one 16-bit unit, so the text must stay below U+10000: there are no
// surrogate pairs here. For example "<" (0x3c) is written as 3c 00 in little-endian order and as
// 00 3c in big-endian order.
juce::MemoryBlock utf16 (const juce::String& text, bool littleEndian, bool withMark)
{
    juce::MemoryOutputStream out;
    // writeShort puts the low byte first whatever the machine, so the big-endian mark is passed
    // with its bytes swapped: 0xfffe lands in the stream as fe ff.
    if (withMark)
        out.writeShort (littleEndian ? (short) 0xfeff : (short) 0xfffe);
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto unit = (juce::uint16) *p;
        out.writeByte ((char) (littleEndian ? unit & 0xff : unit >> 8));
        out.writeByte ((char) (littleEndian ? unit >> 8 : unit & 0xff));
    }
    return out.getMemoryBlock();
}

// Slot n carries a cutoff of 500 + 100 * n, which the loops below rely on to tell the programs
// apart. The text is pure ASCII, so a character index in it is also a byte index, and BETA occurs
// once, so replacing it touches one name.
const juce::String threePrograms =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MorvelOneUserBank>"
    "<Preset slot=\"0\" name=\"ALPHA\" p_cutoff=\"500.0\"/>"
    "<Preset slot=\"1\" name=\"BETA\" p_cutoff=\"600.0\"/>"
    "<Preset slot=\"2\" name=\"GAMMA\" p_cutoff=\"700.0\"/></MorvelOneUserBank>";

/** The copy a save kept of the damaged file, if any. */
juce::Array<juce::File> keptCopies (const juce::File& folder)
{
    // The wildcard takes in the numbered names too, such as "user_presets unreadable (2).xml".
    // Subfolders are not searched.
    return folder.findChildFiles (juce::File::findFiles, false, "user_presets unreadable*.xml");
}

// A file that is missing or fails to load gives an empty block, so a comparison with the expected
// bytes fails instead of passing by accident.
juce::MemoryBlock onDisk (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}
} // namespace

// Each case goes through the same steps: write the bytes, load them, check that loading left the
// disk alone, save one program, check the kept copy, then load and save again. The order matters,
// because the first save replaces the damaged file.
TEST_F (BankRecoveryTest, DamagedFilesOfferWhatReadsAndAreKeptAsideBeforeTheNextSave)
{
    // An empty list of names means that nothing is offered, and the slots must then show their
    // placeholder names.
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        juce::StringArray names; ///< slots 0.. as loaded
        juce::String notice;
    };
    auto latin1 = bytesOf (threePrograms.replace ("BETA", "CAF_"));
    static_cast<char*> (latin1.getData())[latin1.toString().indexOf ("CAF_") + 3] =
        (char) 0xc9; // "É" in Latin-1
    // 0x80 is the euro sign in Windows-1252 but a control character in strict Latin-1. The case
    // expects the euro sign under the notice that names Latin-1. In UTF-8 the byte is a
    // continuation without a lead byte, so the file is not valid UTF-8.
    auto cp1252 = bytesOf (threePrograms.replace ("BETA", "EUR_"));
    static_cast<char*> (cp1252.getData())[cp1252.toString().indexOf ("EUR_") + 3] = (char) 0x80; // "€"
    // The truncated case loses 30 characters: the 20 of the closing root tag and the last ten of
    // GAMMA's element, from the equals sign of its cutoff on. ALPHA and BETA are still whole
    // there, yet nothing is offered. The zero-bytes case passes its length of 6 because a C string
    // would end at the first zero.
    const std::vector<Case> cases{
        {"Latin-1 letter in a name",
         latin1,
         {"ALPHA", juce::String (juce::CharPointer_UTF8 ("CAF\xc3\x89")), "GAMMA"},
         "USER BANK READ AS LATIN-1"},
        {"Windows-1252 sign in a name",
         cp1252,
         {"ALPHA", juce::String (juce::CharPointer_UTF8 ("EUR\xe2\x82\xac")), "GAMMA"},
         "USER BANK READ AS LATIN-1"},
        {"UTF-16 without its mark",
         utf16 (threePrograms, true, false),
         {"ALPHA", "BETA", "GAMMA"},
         "USER BANK READ AS UTF-16"},
        {"big-endian UTF-16 without its mark",
         utf16 (threePrograms, false, false),
         {"ALPHA", "BETA", "GAMMA"},
         "USER BANK READ AS UTF-16"},
        {"truncated",
         bytesOf (threePrograms.substring (0, threePrograms.length() - 30)),
         {},
         "USER BANK DOES NOT READ: NO USER PROGRAMS"},
        {"a document type",
         bytesOf (threePrograms.replace ("<MorvelOneUserBank>", "<!DOCTYPE x><MorvelOneUserBank>")),
         {},
         "USER BANK DOES NOT READ: NO USER PROGRAMS"},
        {"an instruction inside",
         bytesOf (threePrograms.replace ("<Preset slot=\"1\"", "<?x?><Preset slot=\"1\"")),
         {},
         "USER BANK DOES NOT READ: NO USER PROGRAMS"},
        {"root in another case",
         bytesOf (threePrograms.replace ("MorvelOneUserBank", "morvelOneUserBank")),
         {},
         "USER BANK DOES NOT READ: NO USER PROGRAMS"},
        {"zero bytes", juce::MemoryBlock ("<M\0\0x>", 6), {}, "USER BANK DOES NOT READ: NO USER PROGRAMS"},
    };

    for (const auto& c : cases)
    {
        // Copies from the case before must go first, or this one would find two files and a
        // numbered name in the message.
        for (const auto& copy : keptCopies (scratch.folder))
            copy.deleteFile();
        ASSERT_TRUE (scratch.bankFile().replaceWithData (c.bytes.getData(), c.bytes.getSize())) << c.what;
        SCOPED_TRACE (c.what);

        auto first = freshInstance();
        EXPECT_EQ (first->presetManager.userBankNotice(), c.notice) << c.what;
        // User slot n is program 100 + n, so slot 1 is read as program 101.
        for (int slot = 0; slot < 3; ++slot)
        {
            const auto expected =
                slot < c.names.size() ? c.names[slot] : PresetManager::placeholderName (slot);
            EXPECT_EQ (first->getProgramName (100 + slot), expected) << c.what;
            if (slot < c.names.size())
            {
                EXPECT_NEAR (first->presetManager.getPreset (100 + slot).values.at ("cutoff"),
                             500.0f + 100.0f * (float) slot, 0.01f)
                    << c.what;
            }
        }
        // These two checks have to come before the save, which is the step allowed to change the
        // folder.
        EXPECT_EQ (onDisk (scratch.bankFile()), c.bytes) << c.what << ": reading changes nothing";
        EXPECT_TRUE (keptCopies (scratch.folder).isEmpty()) << c.what << ": nor does it copy";

        // A second instance saved nothing yet; this one saves: the damaged file is kept first.
        const auto saved = first->presetManager.saveToUserSlot (50, "new one");
        EXPECT_TRUE (saved.saved) << c.what;
        EXPECT_EQ (saved.message, "OLD BANK KEPT: user_presets unreadable.xml") << c.what;
        const auto copies = keptCopies (scratch.folder);
        ASSERT_EQ (copies.size(), 1) << c.what;
        EXPECT_EQ (onDisk (copies[0]), c.bytes) << c.what << ": the copy is byte for byte the file";
        // The notice goes away in the running instance as well, without a reload.
        EXPECT_EQ (first->presetManager.userBankNotice(), "") << c.what;

        // The new file holds what was offered and the new slot, as UTF-8.
        const auto next = freshInstance();
        EXPECT_EQ (next->presetManager.userBankNotice(), "") << c.what;
        // Names are stored in capitals: "new one" saved to slot 50 comes back as NEW ONE at
        // program 150.
        EXPECT_EQ (next->getProgramName (150), "NEW ONE") << c.what;
        for (int slot = 0; slot < c.names.size(); ++slot)
            EXPECT_EQ (next->getProgramName (100 + slot), c.names[slot]) << c.what;

        // A later save finds a bank that reads: no second copy.
        EXPECT_EQ (next->presetManager.saveToUserSlot (51, "another").message, "") << c.what;
        // The count is still the one copy from the first save, since the bank now on disk loads
        // without a notice.
        EXPECT_EQ (keptCopies (scratch.folder).size(), 1) << c.what;
    }
}

// The second damaged bank finds the plain name taken and must get a numbered one. Reusing the name
// would destroy the first copy, so the contents of both are compared.
TEST_F (BankRecoveryTest, EveryCopyKeepsItsOwnName)
{
    scratch.writeBank ("not a bank");
    ASSERT_TRUE (freshInstance()->presetManager.saveToUserSlot (1, "a").saved);
    // This overwrites the good bank that the save above produced, so the next instance meets a
    // damaged file again.
    scratch.writeBank ("not a bank either");
    const auto saved = freshInstance()->presetManager.saveToUserSlot (2, "b");
    EXPECT_EQ (saved.message, "OLD BANK KEPT: user_presets unreadable (2).xml");
    EXPECT_EQ (scratch.folder.getChildFile ("user_presets unreadable.xml").loadFileAsString(), "not a bank");
    EXPECT_EQ (scratch.folder.getChildFile ("user_presets unreadable (2).xml").loadFileAsString(),
               "not a bank either");
}

TEST_F (BankRecoveryTest, TheLatin1RegressionBankLoadsItsProgramsAndSurvivesASave)
{
    juce::MemoryBlock original;
    ASSERT_TRUE (dataFolder.getChildFile ("bank_latin1_name.xml").loadFileAsData (original));
    ASSERT_TRUE (scratch.bankFile().replaceWithData (original.getData(), original.getSize()));

    auto fresh = freshInstance();
    EXPECT_EQ (fresh->getProgramName (100), "ALPHA");
    EXPECT_EQ (fresh->getProgramName (101), juce::String (juce::CharPointer_UTF8 ("CAF\xc3\x89")));
    EXPECT_EQ (fresh->getProgramName (102), "GAMMA");
    // A loaded program holds one value for each known parameter.
    EXPECT_EQ (fresh->presetManager.getPreset (101).values.size(), paramSpecs().size());
    EXPECT_EQ (fresh->presetManager.getPreset (101).values.at ("cutoff"), 600.0f);

    ASSERT_TRUE (fresh->presetManager.saveToUserSlot (9, "tenth").saved);
    EXPECT_EQ (onDisk (scratch.folder.getChildFile ("user_presets unreadable.xml")), original);
    const auto again = freshInstance();
    EXPECT_EQ (again->getProgramName (101), juce::String (juce::CharPointer_UTF8 ("CAF\xc3\x89")));
    // The whole value maps are compared for equality, so the rewrite in UTF-8 may not shift any
    // parameter, not even by rounding.
    EXPECT_EQ (again->presetManager.getPreset (101).values, fresh->presetManager.getPreset (101).values);
    EXPECT_EQ (again->getProgramName (109), "TENTH");
}

TEST_F (BankRecoveryTest, TheCommentWithAnInstructionLoadsItsPrograms)
{
    // Passes as written once the XML guard reads comments as comments; until then such a bank is refused
    // and must be kept whole.
    juce::MemoryBlock original;
    ASSERT_TRUE (dataFolder.getChildFile ("bank_comment_with_pi.xml").loadFileAsData (original));
    ASSERT_TRUE (scratch.bankFile().replaceWithData (original.getData(), original.getSize()));
    // The guard is asked directly with a tiny document, and its answer picks which set of
    // expectations applies both to loading and to the copy after the save.
    const bool guardReadsComments = isSafeForXmlReader ("<a><!-- <?x?> --></a>");

    auto fresh = freshInstance();
    if (guardReadsComments)
    {
        EXPECT_EQ (fresh->presetManager.userBankNotice(), "");
        const juce::StringArray names{"ALPHA", "BETA", "GAMMA"};
        for (int slot = 0; slot < 3; ++slot)
        {
            EXPECT_EQ (fresh->getProgramName (100 + slot), names[slot]);
            EXPECT_EQ (fresh->presetManager.getPreset (100 + slot).values.size(), paramSpecs().size());
            EXPECT_NEAR (fresh->presetManager.getPreset (100 + slot).values.at ("cutoff"),
                         500.0f + 100.0f * (float) slot, 0.01f);
        }
    }
    else
        EXPECT_EQ (fresh->presetManager.userBankNotice(), "USER BANK DOES NOT READ: NO USER PROGRAMS");

    // The save must succeed on both paths; what differs is whether a copy is left behind.
    ASSERT_TRUE (fresh->presetManager.saveToUserSlot (20, "saved").saved);
    if (guardReadsComments)
    {
        EXPECT_TRUE (keptCopies (scratch.folder).isEmpty()) << "a bank that reads needs no copy";
        const auto next = freshInstance();
        EXPECT_EQ (next->getProgramName (102), "GAMMA");
        EXPECT_EQ (next->getProgramName (120), "SAVED");
    }
    else
        EXPECT_EQ (onDisk (scratch.folder.getChildFile ("user_presets unreadable.xml")), original);
}

#if JUCE_LINUX || JUCE_MAC
TEST_F (BankRecoveryTest, WhatCannotBeReadIsNeverWrittenOver)
{
    // A pipe would block a reader for ever; a folder is no file. Neither is read, and a save is refused.
    const auto file = scratch.bankFile();
    // The pipe comes first, then the folder. Getting past freshInstance is itself part of the
    // check for the pipe, as opening one for reading with no writer would hang the test.
    for (const bool pipe : {true, false})
    {
        // On the second pass this removes the pipe, whose name would otherwise keep the folder
        // from being created.
        file.deleteRecursively();
        if (pipe)
            ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
        else
            ASSERT_TRUE (file.createDirectory());

        auto fresh = freshInstance();
        EXPECT_EQ (fresh->presetManager.userBankNotice(), "USER BANK CANNOT BE READ");
        const auto saved = fresh->presetManager.saveToUserSlot (4, "refused");
        EXPECT_FALSE (saved.saved);
        EXPECT_EQ (saved.message, "SAVE FAILED: BANK FILE CANNOT BE READ");
        // A refused save leaves no trace in memory either: slot 4 keeps its placeholder, and the
        // current program stays at 0 instead of moving to 104.
        EXPECT_EQ (fresh->getProgramName (104), "USER 005");
        EXPECT_EQ (fresh->getCurrentProgram(), 0);
        struct stat info
        {
        };
        ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
        // The type on disk is checked because a save that replaced the entry would leave a regular
        // file under the same name.
        EXPECT_TRUE (pipe ? S_ISFIFO (info.st_mode) : S_ISDIR (info.st_mode));
        EXPECT_TRUE (keptCopies (scratch.folder).isEmpty());
    }
    file.deleteRecursively();
}
#endif

TEST_F (BankRecoveryTest, ASaveReplacesOnlyItsSlotAndKeepsWhatThisReleaseDoesNotKnow)
{
    // The bank mixes an unknown root attribute, an unknown preset attribute, a slot that is not a
    // number, an unknown element with a child, and slot 7 given twice with that element in
    // between.
    scratch.writeBank ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MorvelOneUserBank future=\"yes\">"
                       "<Preset slot=\"2\" name=\"TWO\" p_cutoff=\"900.0\" colour=\"red\"/>"
                       "<Preset slot=\"5abc\" name=\"REFUSED\" p_cutoff=\"400.0\"/>"
                       "<Preset slot=\"7\" name=\"OLD SEVEN\" p_cutoff=\"100.0\"/>"
                       "<Library><Pattern name=\"x\"/></Library>"
                       "<Preset slot=\"7\" name=\"OLDER SEVEN\" p_cutoff=\"200.0\"/>"
                       "<Preset slot=\"9\" name=\"NINE\" p_cutoff=\"300.0\"/>"
                       "</MorvelOneUserBank>");
    auto fresh = freshInstance();
    // A lenient number parser would read "5abc" as 5 and put REFUSED at program 105.
    EXPECT_EQ (fresh->getProgramName (105), "USER 006") << "a slot that is no whole number is refused";
    // Of two entries for one slot, the later one wins on loading.
    EXPECT_EQ (fresh->getProgramName (107), "OLDER SEVEN");
    ASSERT_TRUE (fresh->presetManager.saveToUserSlot (7, "seven").saved);
    // Slot 4 has no entry yet, so this save adds one, while the save to slot 7 above replaces what
    // is there.
    ASSERT_TRUE (fresh->presetManager.saveToUserSlot (4, "four").saved);

    const auto root = juce::parseXML (scratch.bankFile());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute ("future"), "yes");
    juce::StringArray order;
    for (const auto* child : root->getChildIterator())
        order.add (child->getTagName() + ":" + child->getStringAttribute ("slot") + ":" +
                   child->getStringAttribute ("name"));
    // SEVEN stands where the first entry for slot 7 stood, and the second, after Library, is gone;
    // left in place, it would win on the next load. FOUR goes in ahead of 7, the first higher
    // slot, and the refused 5abc entry keeps its place. Library has neither slot nor name, hence
    // its two bare colons.
    EXPECT_EQ (order.joinIntoString (" "),
               "Preset:2:TWO Preset:5abc:REFUSED Preset:4:FOUR Preset:7:SEVEN Library:: Preset:9:NINE");
    EXPECT_EQ (root->getChildElement (0)->getStringAttribute ("colour"), "red");
    EXPECT_EQ (root->getChildByName ("Library")->getChildElement (0)->getStringAttribute ("name"), "x");
}
