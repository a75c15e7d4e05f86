// The standalone's JACK MIDI path, from a JACK port buffer to the MIDI block the processor receives:
// what passes, in what order, what is refused, and that neither real-time side allocates.

#include "AllocationCounter.h"
#include "plugin/standalone/JackMidiBridge.h"

#include <gtest/gtest.h>

#include <vector>

using namespace morvel;

namespace
{
/** A JACK MIDI port buffer as the fake JACK library below hands it out. */
struct FakePortBuffer
{
    // The time is a frame offset within the period. The bytes may have any length, so malformed
    // events can be queued as well.
    struct Event
    {
        std::uint32_t time;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Event> events;
};

// Sets just the two functions that read a MIDI buffer, which is all queueEvents is given here;
// this table is not meant for building a device.
JackLibrary fakeJack()
{
    JackLibrary jack;
    jack.midiGetEventCount = [] (void* buffer) -> std::uint32_t
    { return (std::uint32_t) static_cast<FakePortBuffer*> (buffer)->events.size(); };
    jack.midiEventGet = [] (jack_midi_event_t* event, void* buffer, std::uint32_t index) -> int
    {
        auto& events = static_cast<FakePortBuffer*> (buffer)->events;
        // JACK reports an error as a non-zero result; the event is then left unwritten.
        if (index >= events.size())
            return -1;
        event->time = events[index].time;
        event->size = events[index].bytes.size();
        event->buffer = events[index].bytes.data();
        return 0;
    };
    return jack;
}

// Keeps the position within the block beside the bytes, so order and range can be checked as well
// as content.
struct Delivered
{
    std::vector<std::uint8_t> bytes;
    int position;
};

/** One audio block's MIDI as the standalone's player takes it from the collector. */
std::vector<Delivered> nextBlock (juce::MidiMessageCollector& collector, int numSamples)
{
    juce::MidiBuffer block;
    collector.removeNextBlockOfMessages (block, numSamples);
    std::vector<Delivered> delivered;
    for (const auto metadata : block)
        delivered.push_back ({{metadata.data, metadata.data + metadata.numBytes}, metadata.samplePosition});
    return delivered;
}

// At this rate a block of 512 samples lasts about 10.7 ms, and event times from 0 to 511 fall
// inside it.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
} // namespace

// A message of size 0 is how channelMessage refuses its input. Program change and channel pressure
// take two bytes, the other channel messages three; too short and too long must both fail, not be
// padded or cut.
TEST (JackMidiPath, OnlyWholeChannelMessagesPass)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool passes;
    };
    const std::vector<Case> cases = {
        {"note on", {0x90, 60, 100}, true},
        {"note off, channel 16", {0x8f, 60, 0}, true},
        {"controller", {0xb0, 64, 127}, true},
        {"pitch bend", {0xe0, 0, 64}, true},
        {"program change", {0xc0, 5}, true},
        {"channel pressure", {0xd0, 30}, true},
        {"note on missing its velocity", {0x90, 60}, false},
        {"note on with a byte too many", {0x90, 60, 100, 1}, false},
        {"program change with a byte too many", {0xc0, 5, 1}, false},
        {"data bytes without a status (running status)", {60, 100}, false},
        {"a status byte where data belongs", {0x90, 0x80, 100}, false},
        {"system exclusive", {0xf0, 0x7e, 0x7f, 0xf7}, false},
        {"clock", {0xf8}, false},
        {"empty", {}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The offset 7 differs from every byte count in the table, so finding it in the result
        // shows it was carried through and not confused with the length.
        const auto message = ShortMidiQueue::channelMessage (c.bytes.data(), c.bytes.size(), 7);
        EXPECT_EQ (message.size > 0, c.passes);
        if (c.passes)
        {
            EXPECT_EQ (message.size, c.bytes.size());
            EXPECT_TRUE (std::equal (c.bytes.begin(), c.bytes.end(), message.bytes.begin()));
            EXPECT_EQ (message.offset, 7u);
        }
    }
    // A null pointer with a non-zero length must be refused before any byte is read.
    EXPECT_EQ (ShortMidiQueue::channelMessage (nullptr, 3, 0).size, 0);
}

// Runs the whole path: queueEvents on the JACK side, then deliver and the collector on the audio
// side.
TEST (JackMidiPath, APeriodsEventsReachTheNextBlockInOrderWithoutTheRefusedOnes)
{
    juce::MidiMessageCollector collector;
    collector.reset (sampleRate);
    ShortMidiQueue queue;
    const auto jack = fakeJack();

    FakePortBuffer period;
    // Of five events the system exclusive at 20 and the lone status byte at 401 must vanish, which
    // leaves three in their original order.
    period.events = {{10, {0x90, 60, 100}},
                     {20, {0xf0, 0x01, 0xf7}},
                     {30, {0xb0, 1, 64}},
                     {400, {0x80, 60, 0}},
                     {401, {0x90}}};
    jack_midi_bridge::queueEvents (jack, &period, queue);
    (void) nextBlock (collector, blockSize); // the block that ran while the events arrived
    // The time goes in as seconds, hence the factor 0.001 on the millisecond counter.
    jack_midi_bridge::deliver (queue, collector, juce::Time::getMillisecondCounterHiRes() * 0.001,
                               sampleRate);
    const auto delivered = nextBlock (collector, blockSize);

    const std::vector<std::vector<std::uint8_t>> expected = {{0x90, 60, 100}, {0xb0, 1, 64}, {0x80, 60, 0}};
    ASSERT_EQ (delivered.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (delivered[i].bytes, expected[i]);
        // The collector places messages by the clock, so exact positions vary from run to run;
        // only the range and the order can be relied on.
        EXPECT_GE (delivered[i].position, 0);
        EXPECT_LT (delivered[i].position, blockSize);
    }
    for (size_t i = 1; i < delivered.size(); ++i)
        EXPECT_GE (delivered[i].position, delivered[i - 1].position);
    EXPECT_TRUE (nextBlock (collector, blockSize).empty());
}

// When the queue is full, push refuses the newcomer and leaves what is already queued untouched.
TEST (JackMidiPath, AFullQueueDropsNewMessagesAndRecovers)
{
    ShortMidiQueue queue;
    // The offset doubles as a serial number for checking order. The note number cannot serve,
    // since it wraps at 128 to remain a valid data byte.
    const auto note = [] (int i)
    {
        const std::uint8_t bytes[] = {0x90, (std::uint8_t) (i % 128), 100};
        return ShortMidiQueue::channelMessage (bytes, 3, (std::uint32_t) i);
    };
    int accepted = 0;
    for (int i = 0; i < ShortMidiQueue::capacity + 10; ++i)
        accepted += queue.push (note (i)) ? 1 : 0;
    // One slot fewer than capacity can be filled, so of the capacity + 10 pushes the last 11 are
    // refused.
    EXPECT_EQ (accepted, ShortMidiQueue::capacity - 1);

    std::vector<std::uint32_t> offsets;
    queue.popAll ([&] (const ShortMidiQueue::Message& message) { offsets.push_back (message.offset); });
    ASSERT_EQ (offsets.size(), (size_t) accepted);
    for (size_t i = 0; i < offsets.size(); ++i)
        ASSERT_EQ (offsets[i], (std::uint32_t) i) << "the oldest are kept, in order";

    // popAll has emptied the queue, so there is room again; a queue stuck at full would fail here.
    EXPECT_TRUE (queue.push (note (1)));
}

// Measures each side by itself after one warm-up pass, so a failure tells which thread's work
// allocated.
TEST (JackMidiPath, NeitherRealtimeSideAllocatesInSteadyState)
{
    juce::MidiMessageCollector collector;
    collector.reset (sampleRate);
    ShortMidiQueue queue;
    const auto jack = fakeJack();
    FakePortBuffer period;
    // Note ons and offs alternate every 8 frames, the last at 63 * 8 = 504, still inside the
    // 512-sample block. The system exclusive added afterwards exercises the refusal path under
    // measurement.
    for (std::uint32_t i = 0; i < 64; ++i)
        period.events.push_back ({i * 8, {(std::uint8_t) (i % 2 == 0 ? 0x90 : 0x80), 60, 100}});
    period.events.push_back ({200, {0xf0, 0x01, 0x02, 0x03, 0xf7}});

    // The collector's block buffer grows to its working size on first use, as for the system's MIDI.
    jack_midi_bridge::queueEvents (jack, &period, queue);
    jack_midi_bridge::deliver (queue, collector, juce::Time::getMillisecondCounterHiRes() * 0.001,
                               sampleRate);
    juce::MidiBuffer block;
    // Reserved up front, because the armed stretch below writes into this block and its own growth
    // would be counted.
    block.ensureSize (4096);
    collector.removeNextBlockOfMessages (block, blockSize);

    for (int round = 0; round < 20; ++round)
    {
        block.clear();
        std::size_t jackSide = 0, audioSide = 0;
        {
            allocation_counter::arm();
            jack_midi_bridge::queueEvents (jack, &period, queue);
            jackSide = allocation_counter::disarm();
        }
        {
            allocation_counter::arm();
            jack_midi_bridge::deliver (queue, collector, juce::Time::getMillisecondCounterHiRes() * 0.001,
                                       sampleRate);
            collector.removeNextBlockOfMessages (block, blockSize);
            audioSide = allocation_counter::disarm();
        }
        ASSERT_EQ (jackSide, 0u) << "round " << round;
        // firstSize() speaks for the audio side here, since the second arm() wiped what the JACK
        // side left.
        ASSERT_EQ (audioSide, 0u) << "round " << round << ", first of " << allocation_counter::firstSize()
                                  << " bytes";
        // All 64 notes must arrive, without the system exclusive; otherwise a path that quietly
        // dropped everything would pass as free of allocations.
        ASSERT_EQ (block.getNumEvents(), 64);
    }
}
