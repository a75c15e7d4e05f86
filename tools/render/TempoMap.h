#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>
#include <vector>

namespace morvel
{
/** The framework's conversion of a MIDI file's ticks to seconds (MidiFile::convertTimestampTicksToSeconds),
    with the tempo map walked once instead of from its start for every event: the framework's running sum
    is kept after each time at which tempo or metre events sit, so an event's time is that sum plus the
    ticks since, with the same operations in the same order, and the same seconds to the bit. */
class TempoMap
{
public:
    /** From the tracks' tempo and time signature events (time stamps in ticks); the time format as the
        framework keeps it: ticks per quarter note, or negative for an SMPTE division. */
    TempoMap (const std::vector<std::vector<juce::MidiMessage>>& tracks, short timeFormat);

    /** Converts a track's time stamps, which are in order, from ticks to seconds in place. */
    void toSeconds (std::vector<juce::MidiMessage>& track) const;

private:
    struct Sum
    {
        double corrected, last, secondsPerTick;
    };
    short format;
    double tickLength = 0.0;
    Sum start{};
    std::vector<std::pair<double, Sum>> sums; ///< the running sum after each time with marks
};
} // namespace morvel
