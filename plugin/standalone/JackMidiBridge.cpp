/*
 * Carries MIDI from a JACK port buffer to the message collector in two steps that share only the
 * queue, one filling it and the other emptying it.
 */
#include "JackMidiBridge.h"

namespace morvel
{
namespace jack_midi_bridge
{
void queueEvents (const JackLibrary& jack, void* portBuffer, ShortMidiQueue& queue) noexcept
{
    if (portBuffer == nullptr)
        return;
    const auto count = jack.midiGetEventCount (portBuffer);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        jack_midi_event_t event{};
        if (jack.midiEventGet (&event, portBuffer, i) != 0)
            continue;
        const auto message = ShortMidiQueue::channelMessage (event.buffer, event.size, event.time);
        // Size 0 marks an event that was refused. The result of push is ignored, so a full queue
        // loses the message without delaying the period.
        if (message.size > 0)
            queue.push (message);
    }
}

void deliver (ShortMidiQueue& queue, juce::MidiMessageCollector& collector, double nowSeconds,
              double sampleRate) noexcept
{
    // At 48000 Hz an offset of 240 samples adds 0.005 s to nowSeconds. The rate must not be zero.
    queue.popAll (
        [&] (const ShortMidiQueue::Message& message)
        {
            // Three bytes at most: the message keeps them inline, without allocating.
            collector.addMessageToQueue (juce::MidiMessage (message.bytes.data(), message.size,
                                                            nowSeconds + message.offset / sampleRate));
        });
}
} // namespace jack_midi_bridge
} // namespace morvel
