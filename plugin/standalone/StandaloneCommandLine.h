#pragma once

#include <juce_core/juce_core.h>

namespace morvel
{
/** What the standalone prints and exits with when its command line asks only for information ("--help",
    "-h", "--version"); empty for a command line that starts the application. */
juce::String standaloneInformationFor (const juce::StringArray& arguments, const juce::String& name,
                                       const juce::String& version);
} // namespace morvel
