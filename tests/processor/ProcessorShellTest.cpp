#include "processor/MorvelOneAudioProcessor.h"

#include <gtest/gtest.h>

TEST (ProcessorShell, Constructs)
{
    MorvelOneAudioProcessor processor{juce::File::createTempFile ("bank")};
    EXPECT_EQ (processor.getName(), "morvel one");
}
