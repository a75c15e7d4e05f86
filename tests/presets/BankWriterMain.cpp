// Saves programs into the user bank from a process of its own, for the test of instances in several
// programs saving at once:  morvel_bank_writer FOLDER FIRST_SLOT COUNT

#include "processor/MorvelOneAudioProcessor.h"

#include <iostream>

using namespace morvel;

int main (int argc, char* argv[])
{
    if (argc != 4)
    {
        std::cerr << "usage: morvel_bank_writer FOLDER FIRST_SLOT COUNT\n";
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI framework;
    const juce::File folder (juce::String::fromUTF8 (argv[1]));
    const int first = juce::String (argv[2]).getIntValue();
    const int count = juce::String (argv[3]).getIntValue();
    MorvelOneAudioProcessor processor (folder);
    for (int slot = first; slot < first + count; ++slot)
    {
        processor.setCurrentProgram (slot % 100);
        const auto saved = processor.presetManager.saveToUserSlot (slot, "SLOT " + juce::String (slot));
        if (!saved.saved)
        {
            std::cerr << saved.message << "\n";
            return 1;
        }
    }
    return 0;
}
