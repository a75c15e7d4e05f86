#include "engine/SynthEngine.h"
#include "processor/EngineParamsFromTable.h"

#include <gtest/gtest.h>

TEST (SynthEngineFrame, Placeholder)
{
    SynthEngine engine;
    engine.prepare (44100.0, 512);
    EXPECT_EQ (engine.activeVoiceCount(), 0);
}
