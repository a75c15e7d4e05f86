// Instances in several programs share the user bank file: each save reads it again under a lock the
// programs share and replaces only its own slot, so nothing one of them saved is lost.

#include "PresetTestSupport.h"

using namespace morvel;

using BankSharingTest = ProcessorWithScratchBank;

TEST_F (BankSharingTest, TwoProgramsSavingFiftySlotsEachAtOnceKeepAllHundred)
{
    std::vector<std::unique_ptr<juce::ChildProcess>> writers;
    for (const int first : {0, 50})
    {
        writers.push_back (std::make_unique<juce::ChildProcess>());
        ASSERT_TRUE (writers.back()->start (juce::StringArray{
            MORVEL_TEST_BANK_WRITER, scratch.folder.getFullPathName(), juce::String (first), "50"}));
    }
    for (auto& writer : writers)
    {
        ASSERT_TRUE (writer->waitForProcessToFinish (120000));
        EXPECT_EQ (writer->getExitCode(), 0u) << writer->readAllProcessOutput();
    }

    const auto fresh = freshInstance();
    int kept = 0;
    for (int slot = 0; slot < 100; ++slot)
    {
        const auto preset = fresh->presetManager.getPreset (100 + slot);
        const bool whole =
            preset.name == "SLOT " + juce::String (slot) && preset.values.size() == paramSpecs().size();
        EXPECT_TRUE (whole) << "slot " << slot << " holds " << preset.name;
        kept += whole ? 1 : 0;
    }
    EXPECT_EQ (kept, 100);
}
