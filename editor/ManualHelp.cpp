/*
 * Finds the installed HTML manual and starts a browser on it. candidatePages lists the places to
 * look, and installedIndexPage takes the first that exists. openCommand then searches PATH for an
 * opener, and openManual starts it as a child process or shows an alert saying which of these
 * steps failed. The list and the command are built from the arguments alone plus file checks,
 * while the environment is read by their callers.
 */
#include "ManualHelp.h"

#include <memory>

#include <unistd.h>

namespace morvel
{
namespace manual_help
{
namespace
{
constexpr const char* pageBelowPrefix = "share/doc/morvel-one/manual/index.html";
constexpr const char* pageBelowDataFolder = "doc/morvel-one/manual/index.html";
// A VST3's library sits seven folders below the prefix; the build tree's artefacts a few more.
constexpr int foldersAboveModule = 10;

void addIfAbsolute (juce::Array<juce::File>& pages, const juce::String& folder)
{
    if (juce::File::isAbsolutePath (folder))
        pages.addIfNotAlreadyThere (juce::File (folder).getChildFile (pageBelowDataFolder));
}
} // namespace

juce::Array<juce::File> candidatePages (const juce::File& module, const juce::String& dataHome,
                                        const juce::String& dataDirs, const juce::File& home)
{
    juce::Array<juce::File> pages;
    auto folder = module.getParentDirectory();
    // Climbs from the module's folder and stops at the root, which is its own parent. For
    // /usr/bin/x this adds the page below /usr/bin/share, then the one below /usr/share. A page
    // found again through the data folders keeps its earlier place.
    for (int i = 0; i < foldersAboveModule && folder != folder.getParentDirectory(); ++i)
    {
        pages.addIfNotAlreadyThere (folder.getChildFile (pageBelowPrefix));
        folder = folder.getParentDirectory();
    }

    // The XDG base directory rules: a relative entry is ignored, an empty setting takes the default.
    if (juce::File::isAbsolutePath (dataHome))
        addIfAbsolute (pages, dataHome);
    else if (home != juce::File())
        addIfAbsolute (pages, home.getChildFile (".local/share").getFullPathName());
    auto systemFolders = juce::StringArray::fromTokens (dataDirs, ":", "");
    systemFolders.removeEmptyStrings();
    // The defaults come in only when no entry is left: "::" gives both of them, while
    // "rel:/opt/share" gives /opt/share alone, as addIfAbsolute drops the relative one.
    if (systemFolders.isEmpty())
        systemFolders = {"/usr/local/share", "/usr/share"};
    for (const auto& systemFolder : systemFolders)
        addIfAbsolute (pages, systemFolder);
    return pages;
}

juce::File installedIndexPage()
{
    const auto module = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    for (const auto& page :
         candidatePages (module, juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}),
                         juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {}),
                         juce::File::getSpecialLocation (juce::File::userHomeDirectory)))
        if (page.existsAsFile())
            return page;
    return {};
}

// The opener is the outer loop, so xdg-open in the last PATH folder still wins over x-www-browser
// in the first. The file test is needed beside access, because a folder can pass X_OK as well.
juce::StringArray openCommand (const juce::File& page, const juce::String& searchPath)
{
    // juce::Process::openDocument would pass the path through /bin/sh, which expands '$' and quotes.
    for (const auto* opener : {"xdg-open", "x-www-browser"})
        for (const auto& folder : juce::StringArray::fromTokens (searchPath, ":", ""))
            if (juce::File::isAbsolutePath (folder))
                if (const auto program = juce::File (folder).getChildFile (opener);
                    program.existsAsFile() && ::access (program.getFullPathName().toRawUTF8(), X_OK) == 0)
                    return {program.getFullPathName(), page.getFullPathName()};
    return {};
}

// Each failing step fills problem instead of returning; if it is still empty at the end, the
// opener was started and no alert appears.
void openManual (juce::Component* owner)
{
    // The opener runs on; the one before is reaped here once it has finished.
    static std::unique_ptr<juce::ChildProcess> lastOpener;
    if (lastOpener != nullptr && !lastOpener->isRunning())
        lastOpener.reset();

    const auto page = installedIndexPage();
    juce::String problem;
    if (page == juce::File())
        problem = "The manual is not installed. It is built with the program (share/doc/morvel-one/manual) "
                  "and installed by scripts/install.sh or the Debian package.";
    else if (const auto command = openCommand (page, juce::SystemStats::getEnvironmentVariable ("PATH", {}));
             command.isEmpty())
        problem = "No program to open it was found (xdg-open). The manual is at\n" + page.getFullPathName();
    else
    {
        auto opener = std::make_unique<juce::ChildProcess>();
        // With flags 0 no output is captured, so the opener cannot stall on a pipe that nobody
        // reads.
        if (opener->start (command, 0))
            lastOpener = std::move (opener);
        else
            problem = "The browser could not be started. The manual is at\n" + page.getFullPathName();
    }
    if (problem.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Manual", problem, "OK",
                                                owner);
}
} // namespace manual_help
} // namespace morvel
