// Every write beside the user bank (a slot, the favourites, the default controller mapping) that fails
// says so, and the instance does not pretend otherwise. Tests may run as root, where permission bits stop
// no write: the folder's place is taken by a regular file, so every write into it really fails.

#include "PresetTestSupport.h"
#include "presets/Favourites.h"
#include "processor/midi/MidiLearnDefaultFile.h"

using namespace morvel;

namespace
{
struct FailedWritesTest : ProcessorWithScratchBank
{
    /** The bank folder becomes a file: nothing can be created in it from now on. */
    void blockTheFolder()
    {
        ASSERT_TRUE (scratch.folder.deleteRecursively());
        ASSERT_TRUE (scratch.folder.replaceWithText ("not a folder"));
    }
};
} // namespace

TEST_F (FailedWritesTest, AFailedSaveLeavesTheSlotAndTheProgramAsTheyWere)
{
    processor->setCurrentProgram (12);
    ASSERT_TRUE (processor->presetManager.saveToUserSlot (3, "on disk").saved);
    processor->setCurrentProgram (40);
    blockTheFolder();

    const auto saved = processor->presetManager.saveToUserSlot (3, "not on disk");
    EXPECT_FALSE (saved.saved);
    EXPECT_TRUE (saved.message.startsWith ("SAVE FAILED: ")) << saved.message;
    EXPECT_EQ (processor->getCurrentProgram(), 40);
    EXPECT_EQ (processor->getProgramName (103), "ON DISK");
    const auto slot = processor->presetManager.getPreset (103);
    processor->setCurrentProgram (12);
    for (const auto& spec : paramSpecs())
        EXPECT_EQ (slot.values.at (spec.id),
                   appliedValue (*processor, spec.id, parameterValue (*processor, spec.id)))
            << spec.id << ": the slot holds program 12's sound, saved before";

    const auto empty = processor->presetManager.saveToUserSlot (8, "nowhere");
    EXPECT_FALSE (empty.saved);
    EXPECT_EQ (processor->getProgramName (108), "USER 009");
    EXPECT_TRUE (processor->presetManager.getPreset (108).values.empty());
}

TEST_F (FailedWritesTest, FavouritesAndTheDefaultMappingReportAFailedWrite)
{
    ASSERT_TRUE (writeFavourites (favouritesFile (scratch.folder), {3, 150}));
    ASSERT_TRUE (processor->saveMidiLearnAsDefault());
    blockTheFolder();
    EXPECT_FALSE (writeFavourites (favouritesFile (scratch.folder), {4}));
    EXPECT_FALSE (processor->saveMidiLearnAsDefault());
    EXPECT_FALSE (saveMidiLearnDefault (midiLearnDefaultFile (scratch.folder), processor->midiLearn));
}
