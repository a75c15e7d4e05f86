#include "NotePairs.h"

#include <array>
#include <utility>

namespace morvel
{
namespace
{
using Events = std::vector<juce::MidiMessage>;

/** A note's channel and key as one index, or -1 for a message that is neither a note-on nor a note-off. */
int noteKey (const juce::MidiMessage& message)
{
    if (!message.isNoteOn() && !message.isNoteOff())
        return -1;
    return (message.getChannel() - 1) * 128 + message.getNoteNumber();
}

constexpr size_t noteKeys = 16 * 128;

/** Calls `add` for every message of the paired result in order, with the index of the note-on that a
    note-off ends (or -1). */
template <typename Add>
void pairNotes (const Events& events, Add&& add)
{
    std::array<long, noteKeys> sounding;
    sounding.fill (-1);
    long added = 0;
    for (const auto& message : events)
    {
        const int key = noteKey (message);
        if (key >= 0 && message.isNoteOn())
        {
            if (sounding[(size_t) key] >= 0)
            {
                add (juce::MidiMessage::noteOff (message.getChannel(), message.getNoteNumber())
                         .withTimeStamp (message.getTimeStamp()),
                     sounding[(size_t) key]);
                ++added;
            }
            add (message, -1L);
            sounding[(size_t) key] = added++;
        }
        else
        {
            const long ends = key >= 0 ? std::exchange (sounding[(size_t) key], -1L) : -1L;
            add (message, ends);
            ++added;
        }
    }
}

} // namespace

Events withNoteOffs (const Events& events)
{
    Events paired;
    paired.reserve (events.size());
    pairNotes (events, [&paired] (const juce::MidiMessage& message, long) { paired.push_back (message); });
    return paired;
}

juce::MidiMessageSequence pairedSequence (const Events& sorted)
{
    juce::MidiMessageSequence sequence;
    std::vector<juce::MidiMessageSequence::MidiEventHolder*> holders;
    holders.reserve (sorted.size());
    pairNotes (sorted,
               [&] (const juce::MidiMessage& message, long endsNoteAt)
               {
                   holders.push_back (sequence.addEvent (message)); // in time order, so at the end
                   if (endsNoteAt >= 0)
                       holders[(size_t) endsNoteAt]->noteOffObject = holders.back();
               });
    return sequence;
}
} // namespace morvel
