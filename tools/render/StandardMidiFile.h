#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <cstdint>

namespace morvel
{
/** What reading a Standard MIDI File gave: all tracks merged, time stamps in seconds, note-offs paired;
    or, when the file cannot be used, the reason in one line (and an empty phrase). */
struct MidiFileReading
{
    juce::MidiMessageSequence phrase;
    juce::String error; ///< empty when the file was read
};

/** Files and event counts past these are refused, so a hostile file cannot exhaust memory. */
constexpr size_t maxMidiFileBytes = 200 * 1024 * 1024;
constexpr size_t maxMidiFileEvents = size_t{1} << 22;

/** Reads a Standard MIDI File (format 0, 1 or 2, optionally inside a RIFF RMID wrapper) from memory.
    Refuses, with the byte offset where it matters, truncated files, chunk lengths past the end, files
    without tracks, a division or tempo of 0, running status without a status byte before it and
    malformed events. */
MidiFileReading readStandardMidiFile (const uint8_t* data, size_t size);
} // namespace morvel
