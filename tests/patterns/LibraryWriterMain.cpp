// Saves patterns into a pattern library file from a process of its own, for the test of instances in
// several programs saving at once:  morvel_pattern_library_writer FILE PREFIX COUNT

#include "patterns/PatternLibraryFile.h"

#include <iostream>

using namespace morvel;

int main (int argc, char* argv[])
{
    if (argc != 4)
    {
        std::cerr << "usage: morvel_pattern_library_writer FILE PREFIX COUNT\n";
        return 2;
    }
    const juce::File file (juce::String::fromUTF8 (argv[1]));
    const juce::String prefix (argv[2]);
    const int count = juce::String (argv[3]).getIntValue();
    for (int i = 0; i < count; ++i)
    {
        PatternBytes pattern;
        pattern.stepFlags[(size_t) (i % 16)] = StepFlag::Gate;
        pattern.stepSemis[0] = (int8_t) (i % 25);
        const auto saved = saveUserPattern (file, prefix + " " + juce::String (i), pattern);
        if (saved.failed())
        {
            std::cerr << saved.getErrorMessage() << "\n";
            return 1;
        }
    }
    return 0;
}
