#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace morvel
{
/** The framework's pairing of note-ons with note-offs (MidiMessageSequence::updateMatchedPairs), done in
    one pass over messages sorted by time instead of a search ahead from every note-on: a note-on is paired
    with the next note-off of its channel and key, and when another note-on of that key comes first, a
    note-off is put just before that one, at its time. The results are the framework's, event for event. */

/** The messages with the note-offs the pairing puts in. */
std::vector<juce::MidiMessage> withNoteOffs (const std::vector<juce::MidiMessage>& sorted);

/** The messages with those note-offs as a sequence, each note-on linked to the note-off that ends it. */
juce::MidiMessageSequence pairedSequence (const std::vector<juce::MidiMessage>& sorted);
} // namespace morvel
