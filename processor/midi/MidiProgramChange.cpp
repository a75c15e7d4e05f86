#include "MidiProgramChange.h"

namespace morvel
{
int MidiProgramChange::programOf (const juce::MidiMessage& message) noexcept
{
    if (!enabled.load())
        return noProgram;
    if (message.isController() && message.getControllerNumber() == 0)
    {
        // Only the two banks there are; any other bank number leaves the bank as it was.
        if (message.getControllerValue() <= 1)
            bank = message.getControllerValue();
    }
    else if (message.isProgramChange())
    {
        const int program = bank * 128 + message.getProgramChangeNumber();
        if (program < 200)
            return program;
    }
    return noProgram;
}
} // namespace morvel
