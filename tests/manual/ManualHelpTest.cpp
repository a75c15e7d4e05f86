// Where the panel's "Manual..." looks for the manual, and how it starts the browser.
#include "../../editor/ManualHelp.h"
#include "../../editor/play/ControlMenus.h"
#include "../../processor/MorvelOneAudioProcessor.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace
{
// Builds a throw-away folder tree holding empty manual pages and module files, then checks which
// page the manual search reaches first and which command would open it. The tests lay out files
// with page and module, and firstExisting walks the candidates in order until one exists on disk.
// The opener tests use the same tree to hold a fake xdg-open and look at the command, or run it.
// The last test needs no tree and only reads the options menu of a real processor.
struct ScratchTree : ::testing::Test
{
    // Must stay declared before root, whose initialiser takes its unique path from it.
    juce::TemporaryFile scratchFile;
    // A '$', quotes and spaces: a shell between us and the browser would change this path.
    juce::File root =
        juce::File (scratchFile.getFile().getFullPathName() + " manual help $HOME \"quoted\" 'single'");

    // A failed assertion here makes the framework skip the test body, so no test runs against a
    // tree that isn't there.
    void SetUp() override { ASSERT_TRUE (root.createDirectory()); }
    void TearDown() override { root.deleteRecursively(); }

    // An empty file is enough, since the search asks only whether the page exists. create() also
    // makes the missing parent folders.
    juce::File page (const juce::String& prefix) const
    {
        auto file = root.getChildFile (prefix).getChildFile ("share/doc/morvel-one/manual/index.html");
        file.create();
        return file;
    }
    juce::File module (const juce::String& path) const
    {
        auto file = root.getChildFile (path);
        file.create();
        return file;
    }
    // Empty strings stand for unset data folders. The result is an empty File when no candidate
    // exists.
    juce::File firstExisting (const juce::File& moduleFile, const juce::String& dataHome = {},
                              const juce::String& dataDirs = {}) const
    {
        // root is passed as the home folder, so the default data home becomes root/.local/share
        // rather than the real user's.
        for (const auto& candidate : manual_help::candidatePages (moduleFile, dataHome, dataDirs, root))
            if (candidate.existsAsFile())
                return candidate;
        return {};
    }
};
} // namespace

using ManualLocation = ScratchTree;

// The prefix lies at a different height above each module: two folders up for usr/bin, six for the
// installed VST3 and eight for the one in the build tree.
TEST_F (ManualLocation, EachInstalledLayoutFindsTheManualBesideItsOwnPrefix)
{
    struct Case
    {
        const char* prefix;
        const char* modulePath;
    };
    // The standalone and each plug-in format of a system install, and the build tree, whose
    // artefacts lie deeper below the folder that holds the built manual.
    for (const auto& c :
         {Case{"usr", "usr/bin/morvel one"},
          Case{"usr", "usr/lib/vst3/morvel one.vst3/Contents/x86_64-linux/morvel one.so"},
          Case{"usr", "usr/lib/lv2/morvel one.lv2/morvel one.so"},
          Case{"usr", "usr/lib/clap/morvel one.clap"},
          Case{"build", "build/plugin/MorvelOne_artefacts/Release/VST3/morvel one.vst3/Contents/x86_64-linux/"
                        "morvel one.so"},
          Case{"build", "build/plugin/MorvelOne_artefacts/Release/Standalone/morvel one"}})
    {
        const auto expected = page (c.prefix);
        EXPECT_EQ (firstExisting (module (c.modulePath)), expected) << c.modulePath;
        // Leaves one page in the tree at a time, so a later case can't match a page made for an
        // earlier prefix.
        expected.deleteFile();
    }
}

TEST_F (ManualLocation, AUserInstallIsFoundInTheUsersDataFolder)
{
    // ~/.vst3 and ~/.local/share share no prefix: the XDG data home finds it, its default without one.
    const auto plugin = module (".vst3/morvel one.vst3/Contents/x86_64-linux/morvel one.so");
    const auto userPage = root.getChildFile (".local/share/doc/morvel-one/manual/index.html");
    ASSERT_TRUE (userPage.create());
    EXPECT_EQ (firstExisting (plugin), userPage);
    // A relative data home counts as unset, and the search falls back to the default below the
    // home folder.
    EXPECT_EQ (firstExisting (plugin, "relative/ignored"), userPage);

    const auto otherHome = root.getChildFile ("data");
    const auto otherPage = otherHome.getChildFile ("doc/morvel-one/manual/index.html");
    ASSERT_TRUE (otherPage.create());
    // userPage still exists here, so this also shows that a given data home wins over the default
    // one.
    EXPECT_EQ (firstExisting (plugin, otherHome.getFullPathName()), otherPage);
}

TEST_F (ManualLocation, TheSystemDataFoldersAreTriedInTheirOrderAfterTheModulesOwnPrefix)
{
    const auto plugin = module ("opt/host/plugins/morvel one.clap");
    const auto first = root.getChildFile ("first/doc/morvel-one/manual/index.html");
    const auto second = root.getChildFile ("second/doc/morvel-one/manual/index.html");
    ASSERT_TRUE (second.create());
    // The relative entry and the empty one between the two colons must be passed over without
    // ending the search.
    const auto dirs = "relative:" + root.getChildFile ("first").getFullPathName() +
                      "::" + root.getChildFile ("second").getFullPathName();
    // Only the second folder holds a page so far. Once the first has one too, the list order
    // decides.
    EXPECT_EQ (firstExisting (plugin, {}, dirs), second);
    ASSERT_TRUE (first.create());
    EXPECT_EQ (firstExisting (plugin, {}, dirs), first);

    const auto own = page ("opt");
    EXPECT_EQ (firstExisting (plugin, {}, dirs), own) << "the module's own install comes first";
}

TEST_F (ManualLocation, NoManualAnywhereFindsNothing)
{
    EXPECT_EQ (
        firstExisting (module ("usr/bin/morvel one"), {}, root.getChildFile ("none").getFullPathName()),
        juce::File());
}

using ManualOpener = ScratchTree;

TEST_F (ManualOpener, ThePageIsOneArgumentOfTheOpenerFoundOnThePath)
{
    const auto manual = page ("usr");
    const auto bin = root.getChildFile ("bin");
    const auto opener = bin.getChildFile ("xdg-open");
    ASSERT_TRUE (opener.create());
    const auto searchPath =
        "relative/bin:" + root.getChildFile ("empty").getFullPathName() + ":" + bin.getFullPathName();

    // The file exists but can't be run yet, so the command must stay empty until the permission is
    // set.
    EXPECT_TRUE (manual_help::openCommand (manual, searchPath).isEmpty()) << "not executable: no opener";
    ASSERT_TRUE (opener.setExecutePermission (true));
    const auto command = manual_help::openCommand (manual, searchPath);
    ASSERT_EQ (command.size(), 2);
    EXPECT_EQ (command[0], opener.getFullPathName());
    EXPECT_EQ (command[1], manual.getFullPathName());

    EXPECT_TRUE (manual_help::openCommand (manual, "").isEmpty());
}

TEST_F (ManualOpener, TheOpenerReceivesThePathExactlyAsItIs)
{
    // A stand-in opener writes the argument it got; what the panel's Manual... runs is this command.
    const auto manual = page ("usr");
    const auto bin = root.getChildFile ("bin");
    const auto received = root.getChildFile ("received.txt");
    const auto opener = bin.getChildFile ("xdg-open");
    // Needed before the script is written, as the output stream doesn't make missing parent
    // folders.
    ASSERT_TRUE (bin.createDirectory());
    {
        // The inner scope closes the stream before the script is started; Linux refuses to run a
        // file that is still open for writing.
        juce::FileOutputStream script (opener);
        ASSERT_TRUE (script.openedOk());
        // Written without a trailing newline, so the comparison below is exact. The target
        // resolves to root/received.txt, one level above bin.
        script << "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/../received.txt\"\n";
    }
    ASSERT_TRUE (opener.setExecutePermission (true));

    juce::ChildProcess process;
    ASSERT_TRUE (process.start (manual_help::openCommand (manual, bin.getFullPathName()), 0));
    ASSERT_TRUE (process.waitForProcessToFinish (10000));
    EXPECT_EQ (received.loadFileAsString(), manual.getFullPathName());
}

TEST (ManualMenu, TheDisplaysOptionsMenuEndsWithTheManual)
{
    juce::TemporaryFile bank;
    const auto bankFolder = juce::File (bank.getFile().getFullPathName() + " bank");
    ASSERT_TRUE (bankFolder.createDirectory());
    {
        // The scope ends the processor's life before its bank folder is deleted.
        MorvelOneAudioProcessor processor (bankFolder);
        const auto menu = control_menus::optionsMenu (processor); // the iterator keeps a reference
        juce::PopupMenu::Item last;
        // The iterator stays on the top level and doesn't enter submenus, so the item kept is the
        // last one of the menu itself.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            last = it.getItem();
        EXPECT_EQ (last.text, "Manual...");
        EXPECT_EQ (last.itemID, control_menus::openTheManual);
        EXPECT_TRUE (last.isEnabled);
    }
    bankFolder.deleteRecursively();
}
