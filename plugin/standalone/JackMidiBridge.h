#pragma once

#include "JackLibrary.h"
#include "ShortMidiQueue.h"

#include <juce_audio_devices/juce_audio_devices.h>

/** The two real-time halves of the standalone's JACK MIDI input; neither locks nor allocates. */
namespace jack_midi_bridge
{
/** On JACK's thread: copies the whole channel messages of one period's port buffer into the queue and
    drops everything else (system exclusive, clock, malformed events). */
void queueEvents (const JackLibrary& jack, void* portBuffer, ShortMidiQueue& queue) noexcept;

/** On the audio thread: hands every queued message to the collector that feeds the processor, stamped
    (seconds on the high-resolution counter, as the collector expects) so that it lands in the next block
    at the position it had in its period. */
void deliver (ShortMidiQueue& queue, juce::MidiMessageCollector& collector, double nowSeconds,
              double sampleRate) noexcept;
} // namespace jack_midi_bridge
