// The hosting tests run with the framework's message manager and never touch the real user's folders:
// the plug-ins they load, and the in-process runs they start, keep their user bank in a scratch folder.

#include "ReferenceRuns.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    ScratchFolder config;
    setenv ("XDG_CONFIG_HOME", config.folder.getFullPathName().toRawUTF8(), 1);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
