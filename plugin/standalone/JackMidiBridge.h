#pragma once

#include "JackLibrary.h"
#include "ShortMidiQueue.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace morvel
{
/** The two real-time halves of the standalone's JACK MIDI input; neither locks nor allocates. */
namespace jack_midi_bridge
{
/** On JACK's thread: copies the whole channel messages of one period's port buffer into the queue and
    drops everything else (system exclusive, clock, malformed events). */
void queueEvents (const JackLibrary& jack, void* portBuffer, ShortMidiQueue& queue) noexcept;

/** On the audio thread, after the processor's block: hands every queued message to the collector that
    feeds the processor, stamped (seconds on the high-resolution counter, as the collector expects) with
    now plus its offset in its period, so that the collector places it in the next block near the
    position it had in its period (later by the time the block took to process). */
void deliver (ShortMidiQueue& queue, juce::MidiMessageCollector& collector, double nowSeconds,
              double sampleRate) noexcept;
} // namespace jack_midi_bridge
} // namespace morvel
