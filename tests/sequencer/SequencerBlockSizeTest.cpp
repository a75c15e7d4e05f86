#include "SequencerEngineRig.h"

#include <gtest/gtest.h>

#include <string>

using namespace morvel;

namespace
{
constexpr int blockSizes[] = {1, 7, 64, 256, 4096};
constexpr int64_t grid = 4096;
constexpr int64_t totalSamples = grid * 22;

/** MIDI on multiples of the largest block size, so that no block of any size sees a key change before a
    step that comes earlier than the change itself. */
void addPhrase (SequencerEngineRig& rig)
{
    rig.key (grid * 1, 60, 100);
    rig.message (grid * 1 + 1234, juce::MidiMessage::pitchWheel (1, 12000));
    rig.key (grid * 3, 64, 90);
    rig.key (grid * 5, 67, 70);
    rig.message (grid * 6 + 17, juce::MidiMessage::controllerEvent (1, 1, 64));
    rig.release (grid * 9, 60);
    rig.release (grid * 12, 64);
    rig.release (grid * 12, 67);  // empties the set: sounding notes end here
    rig.key (grid * 14, 72, 127); // restarts the free clock
    rig.key (grid * 15, 48, 40);
    rig.message (grid * 19, juce::MidiMessage::allNotesOff (1));
}

void configure (SequencerEngineRig& rig)
{
    rig.params.arp_mode = (int32_t) ArpMode::UpDown;
    rig.params.arp_rate = 5; // 1/32: many steps in a short run
    rig.params.arp_oct = 2;
    rig.params.arp_swing = 0.4f;
    rig.params.arp_gate = 0.7f;
    rig.params.arp_pattern = true;
    PatternBytes bytes;
    const uint8_t flags[16] = {1, 5, 1, 3, 0, 7, 5, 1, 4, 1, 3, 5, 0, 1, 7, 1};
    const int8_t semis[16] = {0, 12, -5, 0, 0, 7, -12, 3, 0, 24, -24, 0, 0, 5, 0, -7};
    for (size_t k = 0; k < 16; ++k)
    {
        bytes.stepFlags[k] = flags[k];
        bytes.stepSemis[k] = semis[k];
    }
    rig.pattern.store (bytes);
}

void expectSameEvents (const std::vector<TimedEvent>& reference, const std::vector<TimedEvent>& events)
{
    ASSERT_EQ (events.size(), reference.size());
    for (size_t i = 0; i < reference.size(); ++i)
    {
        SCOPED_TRACE ("event " + std::to_string (i));
        const auto& a = reference[i].event;
        const auto& b = events[i].event;
        EXPECT_EQ (a.kind, b.kind);
        EXPECT_EQ (a.number, b.number);
        EXPECT_EQ (a.accent, b.accent);
        EXPECT_EQ (a.slide, b.slide);
        EXPECT_EQ (a.generated, b.generated);
        EXPECT_FLOAT_EQ (a.value, b.value);
        // MIDI keeps its sample; generated events may differ by the floor of a differently rounded clock.
        if (a.generated)
            EXPECT_LE (std::abs (reference[i].position - events[i].position), 1) << reference[i].position;
        else
            EXPECT_EQ (reference[i].position, events[i].position);
    }
}

/** The phrase must be rich enough to mean something, and no step may fall just before a key change. */
void checkReference (const std::vector<TimedEvent>& reference)
{
    const auto ons = eventsOfKind (reference, NoteEventKind::NoteOn);
    ASSERT_GT (ons.size(), 20u);
    EXPECT_TRUE (std::any_of (ons.begin(), ons.end(), [] (const TimedEvent& e) { return e.event.slide; }));
    EXPECT_TRUE (std::any_of (ons.begin(), ons.end(), [] (const TimedEvent& e) { return e.event.accent; }));
    for (const auto& e : ons)
        ASSERT_FALSE (e.position % grid > grid - 8)
            << "step at " << e.position << " lies just before a change";
}
} // namespace

/** Renders the phrase with every block size and compares each run with the largest blocks' run. */
template <typename Clock>
void expectBlockSizeIndependence (bool hostSync, Clock&& clock)
{
    std::vector<std::vector<TimedEvent>> runs;
    for (const int blockSize : blockSizes)
    {
        SequencerEngineRig rig;
        configure (rig);
        rig.params.arp_sync = hostSync;
        addPhrase (rig);
        runs.push_back (rig.run (totalSamples, blockSize, clock));
    }
    checkReference (runs.back());
    for (size_t r = 0; r + 1 < runs.size(); ++r)
    {
        SCOPED_TRACE ("blocks of " + std::to_string (blockSizes[r]));
        expectSameEvents (runs.back(), runs[r]);
    }
}

TEST (SequencerBlockSize, FreeRunningEventsDoNotDependOnTheBlockSize)
{
    expectBlockSizeIndependence (false, [] (int64_t) { return noHostTransport(); });
}

TEST (SequencerBlockSize, HostLockedEventsDoNotDependOnTheBlockSize)
{
    HostClock clock;
    clock.bpm = 133.0;
    clock.startBeat = 7.77;
    expectBlockSizeIndependence (true, [&] (int64_t sample) { return clock.at (sample); });
}
