#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace morvel
{
/** MIDI messages with time stamps in seconds, sorted by time. */
using MidiPhrase = juce::MidiMessageSequence;

/** Reads a Standard MIDI File, all tracks merged, time stamps in seconds. Throws RenderError. */
MidiPhrase loadMidiPhrase (const juce::File& file);

/** A short built-in phrase: a bass line, a held chord and a lead run, about eight seconds at 120 BPM. */
MidiPhrase demoPhrase();
} // namespace morvel
