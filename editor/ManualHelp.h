#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace morvel
{
/** Opens the HTML manual, as installed with the program (share/doc/morvel-one/manual) or as the build
    tree holds it in the same layout, in the desktop's browser. */
namespace manual_help
{
/** Where the manual's index page may be, most likely first: below each folder above the running
    module (PREFIX/bin/..., PREFIX/lib/vst3/.../x.so and the build tree all reach PREFIX/share), then
    the user's and the system's data folders as the XDG rules give them (dataHome and dataDirs are
    $XDG_DATA_HOME and $XDG_DATA_DIRS; empty or relative entries take the defaults or are skipped). */
juce::Array<juce::File> candidatePages (const juce::File& module, const juce::String& dataHome,
                                        const juce::String& dataDirs, const juce::File& home);

/** The first candidate that exists for the running module and environment; a null File if none. */
juce::File installedIndexPage();

/** The command that opens the page: an opener found on searchPath ($PATH) and the page's path, each
    one argument, run without a shell (a path may hold spaces, quotes or '$'). Empty when no opener is
    found. */
juce::StringArray openCommand (const juce::File& page, const juce::String& searchPath);

/** Opens the installed manual; when it cannot be found or opened, says so in an alert over owner. */
void openManual (juce::Component* owner);
} // namespace manual_help
} // namespace morvel
