#pragma once

#include "MidiLearn.h"

#include <juce_core/juce_core.h>

namespace morvel
{
/** "midi_learn.xml" beside the user bank: the mapping a new instance starts with. */
juce::File midiLearnDefaultFile (const juce::File& bankFolder);

/** Writes the map (an empty one too: new instances then start with none) by the user bank's rules:
    through a temporary file that replaces the old one only once written whole. */
bool saveMidiLearnDefault (const juce::File& file, const MidiLearn& learn);

/** Replaces the map by the file's; a missing or malformed file changes nothing and gives false. */
bool loadMidiLearnDefault (const juce::File& file, MidiLearn& learn);
} // namespace morvel
