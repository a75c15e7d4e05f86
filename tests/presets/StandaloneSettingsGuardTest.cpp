// The standalone's settings file is read by the framework at start, and values of it are parsed again
// afterwards (the audio setup, every value when the file is saved, the plug-in's state). A file the
// framework could not finish in any of its three forms, or in any value after decoding, is moved aside
// unchanged; what the framework writes itself is left alone, loads in bounded time and is written again in
// a form the check still accepts.

#include "plugin/standalone/StandaloneSettingsGuard.h"
#include "../support/ReturnsWithin.h"
#include "PresetTestSupport.h"
#include "presets/UntrustedXml.h"

#include <sys/stat.h>

using namespace morvel;

namespace
{
const juce::File seeds{MORVEL_TEST_FUZZ_CORPUS};
const auto watchdog = std::chrono::seconds (5);

struct StandaloneSettingsGuard : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI framework;
    ScratchFolder scratch;
    juce::File settings = scratch.folder.getChildFile ("morvel one.settings");
    // The name the guard is expected to choose: the settings file's own name with .unreadable
    // added. It is never passed to the guard.
    juce::File keptAside = scratch.folder.getChildFile ("morvel one.settings.unreadable");

    /** The framework's own writer, in one of its forms. */
    void writeWithTheFramework (juce::PropertiesFile::StorageFormat format,
                                const juce::StringPairArray& values)
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = format;
        // A negative delay switches off saving by timer, so the file is written when save is
        // called and at no moment in between.
        options.millisecondsBeforeSaving = -1;
        juce::PropertiesFile file (settings, options);
        for (const auto& key : values.getAllKeys())
            file.setValue (key, values[key]);
        ASSERT_TRUE (file.save());
    }

    /** The framework loads the file, parses its values as the standalone does, and saves it again. */
    void loadAndSaveWithTheFramework()
    {
        returnsWithin (watchdog, "the framework's reader",
                       [this]
                       {
                           // The storage format is left at its default, XML, so a file loaded in a
                           // binary form is written back as XML.
                           juce::PropertiesFile::Options options;
                           options.millisecondsBeforeSaving = -1;
                           juce::PropertiesFile file (settings, options);
                           // The parsed element is dropped at once. What counts is that parsing
                           // each value comes to an end within the time limit.
                           for (const auto& key : file.getAllProperties().getAllKeys())
                               file.getXmlValue (key);
                           file.setNeedsToBeSaved (true);
                           EXPECT_TRUE (file.save());
                       });
    }
};

// JUCE's own text form, with the byte count and a dot in front of the characters, not standard
// Base64.
juce::String stateAsBase64 (const juce::MemoryBlock& blob)
{
    return blob.toBase64Encoding();
}

juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// Builds one element inside another, so depth 2 with tag A gives <A><A></A></A>.
juce::String nestedElements (const char* tag, int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += std::string ("<") + tag + ">";
    for (int i = 0; i < depth; ++i)
        text += std::string ("</") + tag + ">";
    return text;
}

juce::String propertiesDocument (const juce::String& values)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>" + values + "</PROPERTIES>\n";
}
} // namespace

TEST_F (StandaloneSettingsGuard, DamagedFilesAreMovedAsideUnchanged)
{
    juce::MemoryBlock deepState;
    ASSERT_TRUE (seeds.getChildFile ("state/st_deep_compact_6000.bin").loadFileAsData (deepState));
    std::vector<std::pair<std::string, juce::MemoryBlock>> files;
    const auto add = [&files] (const std::string& what, const juce::String& text)
    { files.emplace_back (what, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())); };
    for (const auto& seed :
         seeds.getChildFile ("settings").findChildFiles (juce::File::findFiles, false, "settings_*.settings"))
        files.emplace_back (seed.getFileName().toStdString(), fileBytes (seed));
    // An empty or misplaced seed folder must fail here instead of quietly leaving out the known
    // cases.
    ASSERT_GE (files.size(), 2u) << "the regression seeds are missing";

    add ("an instruction in the file", propertiesDocument ("<?x?>b"));
    // The value is an XML element inside VALUE; the cases further down hold theirs as escaped text
    // in the val attribute. Both forms must be caught.
    add ("an instruction in a value's element",
         propertiesDocument ("<VALUE name=\"audioSetup\"><A><?x?>b</A></VALUE>"));
    // PROPERTIES and VALUE add two levels, so the file is one level deeper than
    // maxUntrustedXmlDepth. With one element fewer it is exactly at the maximum, and another test
    // here expects that to be kept.
    add ("a value's element too deep to be written back",
         propertiesDocument ("<VALUE name=\"audioSetup\">" + nestedElements ("A", maxUntrustedXmlDepth - 1) +
                             "</VALUE>"));
    // Escaped, the nesting is only attribute text and the file itself is shallow. It becomes deep
    // when the value is parsed and written back as an element, two levels further down.
    add ("an escaped value too deep",
         propertiesDocument (
             "<VALUE name=\"x\" val=\"" +
             nestedElements ("A", maxUntrustedXmlDepth).replace ("<", "&lt;").replace (">", "&gt;") +
             "\"/>"));
    // The key is one that normally holds a path, and the value starts with a space: neither may
    // keep it from being checked as XML.
    add ("an escaped instruction in any value",
         propertiesDocument ("<VALUE name=\"lastStateFile\" val=\" &lt;a&gt;&lt;?x?&gt;b&lt;/a&gt;\"/>"));
    // Here the depth is hidden inside the encoded plug-in state, so the guard has to decode the
    // value to find it.
    add ("a deep plug-in state",
         propertiesDocument ("<VALUE name=\"filterState\" val=\"" + stateAsBase64 (deepState) + "\"/>"));
    add ("not a settings file at all", "3 ugly words");
    // The byte c3 opens a two-byte UTF-8 character, but a quote follows it. The block is built
    // from raw bytes, 19 with that one counted once, instead of passing through a juce::String.
    files.emplace_back ("UTF-8 cut off", juce::MemoryBlock ("<PROPERTIES a=\"\xc3\"/>", 19));

    for (const auto& [what, bytes] : files)
    {
        ASSERT_TRUE (settings.replaceWithData (bytes.getData(), bytes.getSize()));
        bool moved = false;
        returnsWithin (watchdog, what, [&] { moved = setAsideUnreadableSettings (settings); });
        EXPECT_TRUE (moved) << what;
        EXPECT_FALSE (settings.exists()) << what;
        // Moving aside must not alter anything, so that the user's file can still be examined or
        // repaired.
        EXPECT_EQ (fileBytes (keptAside), bytes) << what << ": kept byte for byte";
        // Cleared so that the next round cannot pass on a file kept from this one.
        keptAside.deleteFile();
    }
}

TEST_F (StandaloneSettingsGuard, BinaryFormsAreCheckedAndBounded)
{
    juce::StringPairArray values;
    values.set ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\"/>");
    values.set ("windowX", "12");
    values.set ("filterState", "12.abcd");

    // Each binary form goes through three steps: accepted as written, accepted again after the
    // framework has turned it into XML, and moved aside once a single value holds an instruction
    // inside an element.
    for (const auto format :
         {juce::PropertiesFile::storeAsBinary, juce::PropertiesFile::storeAsCompressedBinary})
    {
        writeWithTheFramework (format, values);
        EXPECT_FALSE (setAsideUnreadableSettings (settings)) << (int) format;
        loadAndSaveWithTheFramework();
        EXPECT_FALSE (setAsideUnreadableSettings (settings)) << "written back as XML";

        auto hanging = values;
        hanging.set ("audioSetup", "<DEVICESETUP><?x?>b</DEVICESETUP>");
        writeWithTheFramework (format, hanging);
        EXPECT_TRUE (setAsideUnreadableSettings (settings)) << (int) format;
        keptAside.deleteFile();
    }

    // A small compressed file that expands past the bound is not expanded by the framework.
    auto huge = values;
    // The padding alone reaches the bound, and its key and the other values take the expanded
    // content past it.
    huge.set ("padding", juce::String::repeatedString ("a", (int) maxExpandedSettingsBytes));
    writeWithTheFramework (juce::PropertiesFile::storeAsCompressedBinary, huge);
    // A run of one letter packs down to less than 1 MiB, so the size on disk gives no hint of the
    // expanded size.
    EXPECT_LT (settings.getSize(), 1 << 20);
    const auto bytes = fileBytes (settings);
    EXPECT_TRUE (setAsideUnreadableSettings (settings));
    EXPECT_EQ (fileBytes (keptAside), bytes);
}

TEST_F (StandaloneSettingsGuard, WhatTheFrameworkWritesIsKeptAndReadsAgain)
{
    auto processor = std::make_unique<MorvelOneAudioProcessor> (scratch.folder);
    processor->setCurrentProgram (17);
    juce::MemoryBlock state;
    // A real state from the processor, so that the check for deep plug-in states is shown to let
    // ordinary ones through.
    processor->getStateInformation (state);

    juce::StringPairArray values;
    // The device name contains escaped angle brackets and quotes of its own, which must survive
    // being stored as a value inside another XML document.
    values.set ("audioSetup", "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"a &lt;b&gt; 'c'\"/>");
    values.set ("filterState", stateAsBase64 (state));
    // Contains <? but is a path, not XML. Searching values for that sequence alone would wrongly
    // move the file aside.
    values.set ("lastStateFile", "/home/someone/<?odd?> name.state");
    values.set ("shouldMuteInput", "1");
    writeWithTheFramework (juce::PropertiesFile::storeAsXML, values);
    const auto written = fileBytes (settings);
    EXPECT_FALSE (setAsideUnreadableSettings (settings));
    // Accepting a file means not touching it at all, not even to write the same settings in
    // another layout.
    EXPECT_EQ (fileBytes (settings), written);
    loadAndSaveWithTheFramework();
    EXPECT_FALSE (setAsideUnreadableSettings (settings));

    // A value's element as deep as can be written back stays.
    ASSERT_TRUE (settings.replaceWithText (propertiesDocument (
        "<VALUE name=\"audioSetup\">" + nestedElements ("A", maxUntrustedXmlDepth - 2) + "</VALUE>")));
    // With PROPERTIES and VALUE around them, maxUntrustedXmlDepth - 2 elements come to exactly the
    // maximum, which is still allowed. The save that follows must not push the file over it.
    EXPECT_FALSE (setAsideUnreadableSettings (settings));
    loadAndSaveWithTheFramework();
    EXPECT_FALSE (setAsideUnreadableSettings (settings));

    // Missing or empty: nothing to move.
    ASSERT_TRUE (settings.replaceWithText (""));
    EXPECT_FALSE (setAsideUnreadableSettings (settings));
    settings.deleteFile();
    EXPECT_FALSE (setAsideUnreadableSettings (settings));
    // Speaks for the whole test: none of the calls above may have left a file set aside.
    EXPECT_FALSE (keptAside.exists());
}

TEST_F (StandaloneSettingsGuard, AFifoOrAFileTooLargeIsMovedAsideUnread)
{
    // Opening this to read it would block, so the guard has to judge it by its kind. Renaming does
    // not open it.
    ASSERT_EQ (::mkfifo (settings.getFullPathName().toRawUTF8(), 0600), 0);
    bool moved = false;
    returnsWithin (watchdog, "a FIFO", [&] { moved = setAsideUnreadableSettings (settings); });
    EXPECT_TRUE (moved);
    struct stat info
    {
    };
    // It must be the FIFO itself that was moved, not a regular file made in its place.
    EXPECT_TRUE (::stat (keptAside.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode));
    keptAside.deleteFile();

    // One byte over the limit.
    const std::string large (maxSettingsFileBytes + 1, ' ');
    ASSERT_TRUE (settings.replaceWithData (large.data(), large.size()));
    EXPECT_TRUE (setAsideUnreadableSettings (settings));
    EXPECT_EQ ((size_t) keptAside.getSize(), large.size());
}
