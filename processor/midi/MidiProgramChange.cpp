#include "MidiProgramChange.h"

namespace morvel
{
int MidiProgramChange::programSelectedBy (const juce::MidiBuffer& midi) noexcept
{
    if (!enabled.load())
        return noProgram;
    int selected = noProgram;
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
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
                selected = program;
        }
    }
    return selected;
}
} // namespace morvel
