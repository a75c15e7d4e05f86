// The host's transport as the processor reads it: the play head's reading unchanged outside LV2; in LV2
// the song position from the bar fields that Ardour and jalv send, continued between their updates.

#include "processor/HostTransportReader.h"

#include <gtest/gtest.h>

#include <limits>

using namespace morvel;

namespace
{
constexpr double rate = 48000.0;

juce::AudioPlayHead::PositionInfo playing (double bpm)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (true);
    info.setBpm (bpm);
    return info;
}

/** What the framework's LV2 wrapper makes of a time:Position without time:beat. */
juce::Optional<juce::AudioPlayHead::PositionInfo> wrapperReading (const HostTimePosition& time)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (time.speed.value_or (0.0) != 0.0);
    if (time.beatsPerMinute)
        info.setBpm (*time.beatsPerMinute);
    return info;
}

/** Ardour's time:Position: frame, speed, bar, beat in the bar, beat unit, beats per bar, tempo. */
HostTimePosition ardour (double bar, double barBeat, double beatsPerBar = 4.0, double beatUnit = 4.0)
{
    HostTimePosition time;
    time.frame = 0;
    time.speed = 1.0;
    time.bar = bar;
    time.barBeat = barBeat;
    time.beatsPerBar = beatsPerBar;
    time.beatUnit = beatUnit;
    time.beatsPerMinute = 90.0;
    return time;
}
} // namespace

TEST (HostTransportReader, OutsideLv2ThePlayHeadsReadingStandsAsItIs)
{
    HostTransportReader reader;
    auto info = playing (133.0);
    info.setPpqPosition (7.25);
    info.setBarCount (1);
    auto transport = reader.read (info, 256, rate, false);
    EXPECT_TRUE (transport.hasTempo && transport.hasPosition && transport.isPlaying);
    EXPECT_EQ (transport.bpm, 133.0);
    EXPECT_EQ (transport.ppqPosition, 7.25);

    // No position given: the defaults, not the last block's.
    transport = reader.read (juce::nullopt, 256, rate, false);
    EXPECT_FALSE (transport.hasTempo || transport.hasPosition || transport.isPlaying);
    EXPECT_EQ (transport.bpm, 120.0);
    EXPECT_EQ (transport.ppqPosition, 0.0);
}

TEST (HostTransportReader, Lv2BarFieldsGiveTheQuarterNotePosition)
{
    struct Case
    {
        const char* what;
        HostTimePosition time;
        double quarters;
    };
    auto later = ardour (2.0, 1.5);
    later.sampleOffset = 48; // 48 samples at 90 per minute: 0.0015 quarter notes
    auto barAndFrame = ardour (1.0, 0.0);
    barAndFrame.barBeat.reset();
    barAndFrame.frame = 160000; // 5 quarter notes at 90 per minute: in bar 1 (quarters 4 to 8)
    auto frameOutsideTheBar = barAndFrame;
    frameOutsideTheBar.bar = 3.0;
    auto notFinite = ardour (1.0, std::numeric_limits<double>::quiet_NaN());
    notFinite.frame.reset();
    auto noMetre = ardour (1.0, 1.0);
    noMetre.beatsPerBar.reset();
    const Case cases[] = {
        {"bar 0, beat 0.6", ardour (0.0, 0.6), 0.6},
        {"bar 3 of 4/4, beat 2.25", ardour (3.0, 2.25), 14.25},
        {"6/8: bars of six eighths", ardour (1.0, 3.0, 6.0, 8.0), 4.5},
        {"3/2: bars of three halves", ardour (1.0, 1.0, 3.0, 2.0), 8.0},
        {"a position 48 samples into the block", later, 9.5 - 0.0015},
        {"the bar and its frame only", barAndFrame, 5.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HostTransportReader reader;
        reader.setTimePositionForNextBlock (&c.time);
        const auto transport = reader.read (wrapperReading (c.time), 256, rate, true);
        EXPECT_TRUE (transport.hasPosition);
        EXPECT_TRUE (transport.isPlaying);
        EXPECT_EQ (transport.bpm, 90.0);
        EXPECT_NEAR (transport.ppqPosition, c.quarters, 1.0e-12);
    }
    // No position where the fields do not give one; the framework's time:beat reading comes first.
    for (const auto* time : {&frameOutsideTheBar, &notFinite, &noMetre})
    {
        HostTransportReader reader;
        reader.setTimePositionForNextBlock (time);
        EXPECT_FALSE (reader.read (wrapperReading (*time), 256, rate, true).hasPosition);
    }
    HostTransportReader reader;
    const auto withBeat = ardour (1.0, 1.0);
    reader.setTimePositionForNextBlock (&withBeat);
    auto info = playing (90.0);
    info.setPpqPosition (17.0);
    EXPECT_EQ (reader.read (info, 256, rate, true).ppqPosition, 17.0);
}

TEST (HostTransportReader, Lv2PositionsRunOnBetweenTheHostsUpdatesUntilTheNextStartOrStop)
{
    HostTransportReader reader;
    const auto start = ardour (0.0, 0.6);
    reader.setTimePositionForNextBlock (&start);
    EXPECT_NEAR (reader.read (wrapperReading (start), 480, rate, true).ppqPosition, 0.6, 1.0e-12);
    // 480 samples at 90 per minute are 0.015 quarter notes; blocks of any length follow.
    auto next = reader.read (juce::nullopt, 97, rate, true);
    EXPECT_TRUE (next.hasPosition && next.isPlaying && next.hasTempo);
    EXPECT_NEAR (next.ppqPosition, 0.615, 1.0e-12);
    next = reader.read (juce::nullopt, 256, rate, true);
    EXPECT_NEAR (next.ppqPosition, 0.615 + 97 * 90.0 / 60.0 / rate, 1.0e-12);

    // Stopped: the position stays where the host says.
    auto stop = ardour (0.0, 3.0);
    stop.speed = 0.0;
    reader.setTimePositionForNextBlock (&stop);
    EXPECT_FALSE (reader.read (wrapperReading (stop), 256, rate, true).isPlaying);
    next = reader.read (juce::nullopt, 256, rate, true);
    EXPECT_FALSE (next.isPlaying);
    EXPECT_NEAR (next.ppqPosition, 3.0, 1.0e-12);

    // A new start (prepare) forgets it.
    reader.reset();
    EXPECT_FALSE (reader.read (juce::nullopt, 256, rate, true).hasPosition);
}
