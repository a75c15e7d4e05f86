/*
 * Checks how the user bank's XML is read and written, on two levels. The plain tests hand a vector
 * of 100 slots straight to applyUserBankXml, createUserBankXml or writeUserBankFile and look at
 * the result. The fixture tests go through whole processors that share one scratch folder: an
 * instance reads the bank file when it is constructed, and saveToUserSlot writes it. A test must
 * therefore write its file before it calls freshInstance. Slots 0 to 99 appear in a processor as
 * programs 100 to 199, so slot 4 is program 104.
 */
#include "presets/UserBankFile.h"
#include "PresetTestSupport.h"

#include "../support/ScopedFileSizeLimit.h"

using namespace morvel;

namespace
{
using UserBankFileTest = ProcessorWithScratchBank;

// The start state for the plain tests: the index in the vector is the slot number, and
// applyUserBankXml changes the entries in place. As long as a slot's values are empty,
// createUserBankXml leaves it out.
std::vector<Preset> placeholders()
{
    std::vector<Preset> slots;
    for (int slot = 0; slot < 100; ++slot)
        slots.push_back (PresetManager::placeholderPreset (slot));
    return slots;
}

// The elements go in as raw text, so a caller has to escape special characters itself. Passing
// another root makes a well-formed document that the bank reader must still turn down.
juce::String bankDocument (const juce::String& elements, const juce::String& root = "MorvelOneUserBank")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">" + elements + "</" + root + ">";
}

// Takes the expected text from the library itself: the float is widened to a double first, which
// is why 0.6f comes out as 0.6000000238418579 and not as 0.6.
juce::String libraryDoubleText (float value)
{
    juce::XmlElement element ("number");
    element.setAttribute ("value", (double) value);
    return element.getStringAttribute ("value");
}

// One pair short of what the reader accepts, so a slot given this text keeps the pattern it had.
const juce::String fifteenPairs = "1:1;1:2;1:3;1:4;1:5;1:6;1:7;1:8;1:9;1:10;1:11;1:12;1:13;1:14;1:15";
// The shortest text here that replaces a pattern. Its last pair has a negative second number, so
// the sign has to survive reading and writing too.
const juce::String sixteenPairs = fifteenPairs + ";7:-24";
} // namespace

TEST_F (UserBankFileTest, WithoutAFileEverySlotIsAnEmptyPlaceholderAndTheFolderExists)
{
    // The fixture's folder is removed so that the new instance has to create it during
    // construction.
    scratch.folder.deleteRecursively();
    const auto fresh = freshInstance();
    EXPECT_TRUE (scratch.folder.isDirectory());
    EXPECT_FALSE (scratch.bankFile().exists()); // nothing is written at start or exit
    for (int slot = 0; slot < 100; ++slot)
    {
        const auto preset = fresh->presetManager.getPreset (100 + slot);
        // Names count from one and slots from zero, padded to three digits: slot 0 is USER 001 and
        // slot 99 is USER 100.
        EXPECT_EQ (preset.name, "USER " + juce::String (slot + 1).paddedLeft ('0', 3));
        EXPECT_EQ (preset.category, "USER");
        EXPECT_TRUE (preset.values.empty());
        EXPECT_EQ (patternText (preset.pattern), stockPattern0Text);
    }
    // The same names seen through the program list of the processor, at both ends of the bank's
    // range.
    EXPECT_EQ (fresh->getProgramName (100), "USER 001");
    EXPECT_EQ (fresh->getProgramName (199), "USER 100");
}

TEST_F (UserBankFileTest, ConstructionLoadsTheFile)
{
    // Written before the instance exists, because the bank is read at construction. The name is in
    // lower case on purpose: loading keeps it so, while saving turns names into capitals.
    scratch.writeBank (bankDocument ("<Preset slot=\"4\" name=\"my lead\" pattern=\"" + sixteenPairs +
                                     "\" p_cutoff=\"1500.0\" p_osc2_semi=\"-5.0\"/>"));
    const auto fresh = freshInstance();
    EXPECT_EQ (fresh->getProgramName (104), "my lead");
    // Loading only fills the slot; choosing the program is what moves its values and pattern into
    // the live parameters and acidPattern.
    fresh->setCurrentProgram (104);
    // A tolerance, since a value may lose its last digits on the way through the parameter's own
    // range.
    EXPECT_NEAR (parameterValue (*fresh, "cutoff"), 1500.0f, 0.05f);
    EXPECT_EQ (parameterValue (*fresh, "osc2_semi"), -5.0f);
    EXPECT_EQ (parameterValue (*fresh, "resonance"), 0.25f); // not in the file: default
    EXPECT_EQ (patternToString (fresh->acidPattern), sixteenPairs.toStdString());
}

// Runs each bank text against a new set of placeholders and then looks at all hundred slots, so an
// element that lands in the wrong slot fails as well as one that is read wrongly.
TEST (UserBankReading, ElementsAndAttributes)
{
    struct Case
    {
        const char* what;
        juce::String elements;
        int slot;          ///< slot expected to change, -1 for none
        juce::String name; ///< its expected name
        std::map<std::string, float> values;
        std::string pattern;
    };
    // The expected name where the element has no name attribute: the placeholder's name stays.
    const auto user = [] (int slot) { return PresetManager::placeholderName (slot); };
    const std::vector<Case> cases{
        // A slot is a whole number or no slot: the element is refused (and kept in the file at a save).
        {"trailing text after the slot digits is refused",
         "<Preset slot=\"7abc\" name=\"A\" p_cutoff=\"450\"/>",
         -1,
         {},
         {},
         {}},
        {"slot without digits is refused", "<Preset slot=\"x\" name=\"B\" p_glide=\"0.5\"/>", -1, {}, {}, {}},
        {"white space before the digits is refused",
         "<Preset slot=\" 12\" p_glide=\"0.5\"/>",
         -1,
         {},
         {},
         {}},
        {"a real number is no slot", "<Preset slot=\"5.0\" p_glide=\"0.5\"/>", -1, {}, {}, {}},
        {"a sign before the digits is taken",
         "<Preset slot=\"+12\" p_glide=\"0.5\"/>",
         12,
         user (12),
         {{"glide", 0.5f}},
         stockPattern0Text},
        {"negative slot is skipped", "<Preset slot=\"-1\" name=\"C\" p_glide=\"0.5\"/>", -1, {}, {}, {}},
        {"slot above 99 is skipped", "<Preset slot=\"100\" name=\"C\" p_glide=\"0.5\"/>", -1, {}, {}, {}},
        {"huge slot is skipped", "<Preset slot=\"99999999999999999999\" p_glide=\"0.5\"/>", -1, {}, {}, {}},
        {"no slot attribute is skipped", "<Preset name=\"C\" p_glide=\"0.5\"/>", -1, {}, {}, {}},
        {"any tag with a slot is loaded",
         "<Other slot=\"3\" name=\"D\" p_mono=\"1\"/>",
         3,
         "D",
         {{"mono", 1.0f}},
         stockPattern0Text},
        {"names are taken unchanged",
         "<Preset slot=\"9\" name=\" lower case name longer than 22 \" p_mono=\"1\"/>",
         9,
         " lower case name longer than 22 ",
         {{"mono", 1.0f}},
         stockPattern0Text},
        {"fifteen pairs keep the pattern",
         "<Preset slot=\"5\" pattern=\"" + fifteenPairs + "\" p_mono=\"1\"/>",
         5,
         user (5),
         {{"mono", 1.0f}},
         stockPattern0Text},
        {"sixteen pairs replace the pattern",
         "<Preset slot=\"5\" pattern=\"" + sixteenPairs + "\" p_mono=\"1\"/>",
         5,
         user (5),
         {{"mono", 1.0f}},
         sixteenPairs.toStdString()},
        {"no p_ attributes leave the slot empty",
         "<Preset slot=\"2\" name=\"E\" pattern=\"" + sixteenPairs + "\"/>",
         2,
         "E",
         {},
         sixteenPairs.toStdString()},
        // A value that is not a number in full is left out: the parameter gets its default, as in a state.
        {"numbers: leading space, malformed and unknown IDs",
         "<Preset slot=\"1\" p_cutoff=\" 880.5\" p_glide=\"abc\" p_no_such=\"3\" p_a_decay=\"0.25s\"/>",
         1,
         user (1),
         {{"cutoff", 880.5f}, {"no_such", 3.0f}},
         stockPattern0Text},
        {"non-finite numbers are malformed",
         "<Preset slot=\"1\" p_cutoff=\"nan\" p_glide=\"inf\" p_a_decay=\"-inf\" p_mono=\"1e39\" "
         "p_env_amt=\"-0.5\" p_uni_detune=\"1e-06\"/>",
         1,
         user (1),
         {{"env_amt", -0.5f}, {"uni_detune", 1.0e-6f}},
         stockPattern0Text},
        {"later elements win values; names and patterns only when present and valid",
         "<Preset slot=\"6\" name=\"FIRST\" pattern=\"" + sixteenPairs +
             "\" p_cutoff=\"500\" p_glide=\"0.1\"/><Preset slot=\"6\" pattern=\"1:1\" p_mono=\"1\"/>",
         6,
         "FIRST",
         {{"mono", 1.0f}},
         sixteenPairs.toStdString()},
    };

    for (const auto& c : cases)
    {
        // New slots for each case, so that no case sees what an earlier one changed.
        auto slots = placeholders();
        const auto xml = juce::parseXML (bankDocument (c.elements));
        ASSERT_NE (xml, nullptr) << c.what;
        // The result is true even where the only element is refused: a bad slot number does not
        // make the document unusable.
        EXPECT_TRUE (applyUserBankXml (*xml, slots)) << c.what;
        // With c.slot at -1 no index matches, so every slot must still be a placeholder. For the
        // text 7abc this shows that slot 7 was not filled from the leading digit.
        for (int slot = 0; slot < 100; ++slot)
        {
            const auto& preset = slots[(size_t) slot];
            if (slot == c.slot)
            {
                EXPECT_EQ (preset.name, c.name) << c.what;
                // The maps must match in full. In the case with two elements for slot 6, the first
                // gives cutoff and glide and the second only mono; the result holds mono alone, so
                // a later element replaces the whole set of values and does not merge into it.
                EXPECT_EQ (preset.values, c.values) << c.what;
                EXPECT_EQ (patternText (preset.pattern), c.pattern) << c.what;
            }
            else
            {
                EXPECT_EQ (preset.name, PresetManager::placeholderName (slot)) << c.what << " " << slot;
                EXPECT_TRUE (preset.values.empty()) << c.what << " " << slot;
            }
            EXPECT_EQ (preset.category, "USER");
        }
    }
}

// A file that cannot be used leaves the placeholders in place, and construction still succeeds.
// The root's name is compared with its case.
TEST_F (UserBankFileTest, UnusableFilesLoadNothing)
{
    const std::vector<std::pair<const char*, juce::String>> cases{
        {"root in another case",
         bankDocument ("<Preset slot=\"0\" name=\"X\" p_mono=\"1\"/>", "morvelOneUserBank")},
        {"other root", bankDocument ("<Preset slot=\"0\" name=\"X\" p_mono=\"1\"/>", "PARAMETERS")},
        {"not XML", "slot=0 name=X"},
        {"empty", ""},
    };
    for (const auto& [what, text] : cases)
    {
        scratch.writeBank (text);
        // A new instance for each text, because the file is read only when an instance is
        // constructed.
        const auto fresh = freshInstance();
        EXPECT_EQ (fresh->getProgramName (100), "USER 001") << what;
        EXPECT_TRUE (fresh->presetManager.getPreset (100).values.empty()) << what;
    }

    // The last case left a file of this name, which has to go before a folder can take its place.
    scratch.bankFile().deleteFile();
    scratch.bankFile().createDirectory(); // a folder of that name is not a bank file
    EXPECT_EQ (freshInstance()->getProgramName (100), "USER 001");
}

TEST (UserBankWriting, NumbersUseTheLibraryDoubleForm)
{
    // Whole numbers keep one decimal, and the others show the digits of the widened float: 0.22f
    // is stored as 0.2199999988079071. Changing this form would change the bytes of every bank
    // file.
    const std::vector<std::pair<float, const char*>> cases{
        {450.0f, "450.0"},
        {-1.0f, "-1.0"},
        {0.5f, "0.5"},
        {0.22f, "0.2199999988079071"},
        {0.0f, "0.0"},
        {18000.0f, "18000.0"},
        {2.2f, "2.200000047683716"},
        {0.0005f, "0.0005000000237487257"},
    };
    for (const auto& [value, text] : cases)
    {
        auto slots = placeholders();
        slots[0].values["cutoff"] = value;
        const auto xml = createUserBankXml (slots);
        // Slot 0 is the only slot with values, so it is the first and only child.
        EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("p_cutoff"), text) << value;
    }
}

TEST (UserBankWriting, OnlyNonEmptySlotsInSlotOrderWithAttributesInOrder)
{
    // Slot 42 is filled before slot 7, and mono is listed before a_attack, so the order in the
    // result can only come from the slot index and from the sorted map.
    auto slots = placeholders();
    slots[42].name = "Z";
    slots[42].values = {{"mono", 1.0f}, {"a_attack", 0.5f}};
    slots[7].name = "Y";
    slots[7].values = {{"cutoff", 100.0f}};
    slots[50].name = "NOT WRITTEN"; // renamed but empty

    const auto xml = createUserBankXml (slots);
    EXPECT_EQ (xml->getTagName(), "MorvelOneUserBank");
    EXPECT_EQ (xml->getNumAttributes(), 0);
    // Two children for three changed slots: slot 50 has a new name but no values, and the values
    // decide whether a slot is written.
    ASSERT_EQ (xml->getNumChildElements(), 2);
    const auto* first = xml->getChildElement (0);
    EXPECT_EQ (first->getTagName(), "Preset");
    EXPECT_EQ (first->getStringAttribute ("slot"), "7");
    const auto* second = xml->getChildElement (1);
    // Slot, name and pattern come first; the parameters follow in the order of their IDs.
    const juce::StringArray order{"slot", "name", "pattern", "p_a_attack", "p_mono"};
    ASSERT_EQ (second->getNumAttributes(), order.size());
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (second->getAttributeName (i), order[i]);
    EXPECT_EQ (second->getStringAttribute ("pattern"), juce::String (stockPattern0Text));
}

TEST_F (UserBankFileTest, FileAfterSavingIntoSlotThreeOnAFreshFolder)
{
    processor->presetManager.saveToUserSlot (3, "acid 1");
    const auto saved = processor->presetManager.getPreset (103);
    // A save stores a value for every parameter, not only for those that differ from their
    // defaults.
    ASSERT_EQ (saved.values.size(), paramSpecs().size());

    // The framework's default layout: declaration, empty line, CR LF, children indented by two, and
    // attributes continued under the first one once a line's attributes pass 60 characters.
    const juce::String newLine = "\r\n";
    juce::String expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + newLine + newLine +
                            "<MorvelOneUserBank>" + newLine + "  <Preset";
    std::vector<std::pair<juce::String, juce::String>> attributes{
        {"slot", "3"}, {"name", "ACID 1"}, {"pattern", stockPattern0Text}};
    for (const auto& [id, value] : saved.values)
        attributes.emplace_back ("p_" + juce::String (id), libraryDoubleText (value));
    // Counts the characters of attributes on the current line, each with its leading space. The
    // check comes before an attribute is added, so a line may run past 60 by one attribute. The
    // pattern's sixteen pairs already pass 60 by themselves, so the first parameter starts a new
    // line.
    int lineLength = 0;
    for (const auto& [name, value] : attributes)
    {
        if (lineLength > 60)
        {
            // Nine spaces are the width of the indent and the tag, and the piece brings its own
            // leading space, which puts it under the first attribute.
            expected += newLine + juce::String::repeatedString (" ", 9);
            lineLength = 0;
        }
        const auto piece = " " + name + "=\"" + value + "\"";
        expected += piece;
        lineLength += piece.length();
    }
    expected += "/>" + newLine + "</MorvelOneUserBank>" + newLine;

    juce::MemoryBlock bytes;
    // Compared as raw file data, so that the CR LF line ends count as part of the result.
    ASSERT_TRUE (scratch.bankFile().loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), expected);

    const auto text = bytes.toString();
    EXPECT_EQ (attributes[3].first, "p_a_attack");
    EXPECT_EQ (attributes.back().first, "p_vel_sens");
    // The expected text above was built with the same library that writes the file. These literals
    // also pin the digits, so a change in the library's number form cannot pass unseen.
    for (const char* exact : {" p_osc2_fine=\"7.0\"", " p_arp_bpm=\"128.0\"", " p_osc3_fine=\"-5.0\"",
                              " p_tube_warmth=\"0.6000000238418579\"", " p_vel_sens=\"0.6000000238418579\"",
                              " p_master_vol=\"0.2469999939203262\"", " p_pulse_width=\"0.5\"",
                              " p_fx_dly_sync=\"2.0\"", " p_arp_sync=\"1.0\""})
        EXPECT_TRUE (text.contains (exact)) << exact;

    // Every number reads back as exactly the stored float.
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // Widening a float to a double is exact, so narrowing the number read back must give the same
    // float, without a tolerance.
    for (const auto& [id, value] : saved.values)
        EXPECT_EQ ((float) xml->getChildElement (0)->getDoubleAttribute ("p_" + juce::String (id)), value)
            << id;
}

TEST (UserBankWriting, SmallBankLayoutByteForByte)
{
    auto slots = placeholders();
    // The ampersand has to be escaped in the file, as the expected text shows.
    slots[0].name = "A & B";
    slots[0].values = {{"cutoff", 450.0f}, {"env_amt", -1.0f}, {"glide", 0.5f}};
    slots[12].name = "X";
    slots[12].values = {{"mono", 1.0f}};
    ScratchFolder scratch;
    ASSERT_TRUE (writeUserBankFile (scratch.bankFile(), slots));
    // The whole layout written out by hand. The line breaks after the pattern, which takes the
    // attributes past 60 characters, although only a few short ones follow.
    const std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<MorvelOneUserBank>\r\n"
                                 "  <Preset slot=\"0\" name=\"A &amp; B\" pattern=\"" +
                                 stockPattern0Text +
                                 "\"\r\n"
                                 "          p_cutoff=\"450.0\" p_env_amt=\"-1.0\" p_glide=\"0.5\"/>\r\n"
                                 "  <Preset slot=\"12\" name=\"X\" pattern=\"" +
                                 stockPattern0Text +
                                 "\"\r\n"
                                 "          p_mono=\"1.0\"/>\r\n"
                                 "</MorvelOneUserBank>\r\n";
    EXPECT_EQ (scratch.bankFile().loadFileAsString().toStdString(), expected);
    // One entry means the bank file alone: the write leaves no helper file beside it.
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (UserBankFileTest, TwoInstancesSharingTheFileKeepBothUsersSlots)
{
    // Created before the first save, so neither instance has the other's slots in memory. They can
    // survive only if a save starts from what the file holds at that moment.
    const auto other = freshInstance(); // both have read the (missing) file
    processor->setCurrentProgram (14);
    processor->presetManager.saveToUserSlot (1, "mine");
    other->setCurrentProgram (30);
    other->presetManager.saveToUserSlot (2, "theirs");
    // This instance has never loaded slot 2, yet its second save must not drop it from the file.
    processor->presetManager.saveToUserSlot (5, "mine again");

    const auto third = freshInstance();
    EXPECT_EQ (third->getProgramName (101), "MINE");
    EXPECT_EQ (third->getProgramName (102), "THEIRS");
    EXPECT_EQ (third->getProgramName (105), "MINE AGAIN");
    EXPECT_EQ (third->presetManager.getPreset (102).values, other->presetManager.getPreset (102).values);

    // A slot saved again by the other instance keeps its newer version when this one saves elsewhere.
    other->presetManager.saveToUserSlot (1, "theirs now");
    // In this instance's memory slot 1 is still MINE. Writing all its slots would bring that back
    // over the newer version, so a save may put only its own slot into the file.
    processor->presetManager.saveToUserSlot (6, "sixth");
    const auto fourth = freshInstance();
    EXPECT_EQ (fourth->getProgramName (101), "THEIRS NOW");
    EXPECT_EQ (fourth->getProgramName (106), "SIXTH");

    // Each instance keeps its own copy until it is created again.
    EXPECT_EQ (processor->getProgramName (102), "USER 003");
}

#if JUCE_LINUX || JUCE_MAC
TEST_F (UserBankFileTest, FailedWriteKeepsThePreviousFileAndSaysSo)
{
    // Gives the file something to lose, and makes 103 the current program, which the failed save
    // must not change.
    ASSERT_TRUE (processor->presetManager.saveToUserSlot (3, "kept").saved);
    const auto before = scratch.bankFile().loadFileAsString();
    ASSERT_TRUE (before.contains ("KEPT"));
    const auto slotFourBefore = processor->presetManager.getPreset (104);

    // Declared outside the block so that the limit ends before the file and the folder are
    // examined.
    PresetManager::SaveResult failed;
    {
        // A file-size limit below the new file's size makes the write fail half-way, as a full disk does.
        const ScopedFileSizeLimit limit (1024);
        // Without the limit in force the save would succeed and the test would show nothing about
        // failure.
        ASSERT_TRUE (limit.isActive());
        failed = processor->presetManager.saveToUserSlot (4, "lost on disk");
    }

    EXPECT_FALSE (failed.saved);
    EXPECT_EQ (failed.message, "SAVE FAILED: BANK FILE CANNOT BE WRITTEN");
    EXPECT_EQ (scratch.bankFile().loadFileAsString(), before);
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1); // no temp left
    // Nothing shows as saved: the slot and the current program are as they were.
    EXPECT_EQ (processor->getCurrentProgram(), 103);
    // The slot in memory must not run ahead of the file: after the failure it still has its old
    // name and no values.
    EXPECT_EQ (processor->getProgramName (104), slotFourBefore.name);
    EXPECT_TRUE (processor->presetManager.getPreset (104).values.empty());
}
#endif
