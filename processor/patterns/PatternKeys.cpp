/*
 * Separates the MIDI that selects patterns from the MIDI that plays. The settings are atomics
 * which split loads at the start of a block, so one block uses one key range and one controller
 * throughout. The chosen bank is kept in the PatternMemory and therefore carries over to later
 * blocks.
 */
#include "PatternKeys.h"

#include <algorithm>

namespace morvel
{
PatternKeySettings PatternKeys::settings() const noexcept
{
    PatternKeySettings s;
    s.enabled = enabled.load();
    s.lowestKey = lowestKey.load();
    s.bankController = bankController.load();
    return s;
}

void PatternKeys::setSettings (const PatternKeySettings& s) noexcept
{
    // The highest start is 112, so that all sixteen keys, 112 to 127, exist.
    lowestKey.store (std::clamp (s.lowestKey, 0, 127 - (slotsPerPatternBank - 1)));
    bankController.store (std::clamp (s.bankController, 0, 127));
    enabled.store (s.enabled);
}

void PatternKeys::prepare (int maximumEventBytes)
{
    playedMidi.ensureSize ((size_t) std::max (maximumEventBytes, 4096));
}

const juce::MidiBuffer& PatternKeys::split (const juce::MidiBuffer& midi, PatternMemory& memory) noexcept
{
    if (!enabled.load())
        return midi;
    const int low = lowestKey.load();
    const int controller = bankController.load();
    playedMidi.clear();
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        const bool isSelectionKey = (message.isNoteOn() || message.isNoteOff()) &&
                                    message.getNoteNumber() >= low &&
                                    message.getNoteNumber() < low + slotsPerPatternBank;
        if (isSelectionKey)
        {
            if (message.isNoteOn())
            {
                // With no bank chosen and slot 18 playing, the bank is 18 / 16 = 1, and the key
                // low + 3 selects 16 + 3 = 19.
                const int bank = memory.selectionBank >= 0 ? memory.selectionBank
                                                           : memory.playing.load() / slotsPerPatternBank;
                memory.addSelection (metadata.samplePosition,
                                     bank * slotsPerPatternBank + message.getNoteNumber() - low);
            }
            // Note-offs are dropped too, as their note-ons never reached the engine.
            continue;
        }
        if (message.isController() && message.getControllerNumber() == controller)
        {
            // A higher value keeps the bank, but the event is still taken out.
            if (message.getControllerValue() < numPatternBanks)
                memory.selectionBank = message.getControllerValue();
            continue;
        }
        playedMidi.addEvent (message, metadata.samplePosition);
    }
    return playedMidi;
}
} // namespace morvel
