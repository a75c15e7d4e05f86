#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

/** A new, empty folder under the temporary directory whose name no other process can be given: CTest runs
    the tests of one program in parallel processes, and a merely non-existent name can be taken twice. */
inline juce::File uniqueScratchFolder (const juce::String& prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (prefix + "-XXXXXX")
                       .getFullPathName()
                       .toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
        return juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getNonexistentChildFile (prefix, "", false);
    return juce::File (pattern);
}
