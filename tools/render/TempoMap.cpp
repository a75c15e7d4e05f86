/*
 * Converts event times from ticks to seconds. The constructor gathers the tempo and metre events
 * of all tracks and stores a running sum for each time that has some; toSeconds then walks a track
 * and these sums side by side, adding the ticks since the last mark.
 */
#include "TempoMap.h"

#include <algorithm>

namespace morvel
{
namespace
{
using Events = std::vector<juce::MidiMessage>;
}

TempoMap::TempoMap (const std::vector<Events>& tracks, short timeFormat) : format (timeFormat)
{
    // Tempo events, then time signatures, each in track order, placed by time as the framework adds
    // them one by one (after those at the same time).
    Events marks;
    for (const auto test :
         {&juce::MidiMessage::isTempoMetaEvent, &juce::MidiMessage::isTimeSignatureMetaEvent})
        for (const auto& track : tracks)
            for (const auto& message : track)
                if ((message.*test)())
                    marks.push_back (message);
    std::stable_sort (marks.begin(), marks.end(),
                      [] (const juce::MidiMessage& a, const juce::MidiMessage& b)
                      { return a.getTimeStamp() < b.getTimeStamp(); });

    tickLength = 1.0 / (format & 0x7fff);
    Sum sum{0.0, 0.0, 0.5 * tickLength};
    // The inner loop moves i past all marks at one time, so the last tempo there wins. At 480
    // ticks per quarter and the initial 0.5 seconds per quarter, a mark at tick 960 stores 1.0
    // second.
    for (size_t i = 0; i < marks.size();)
    {
        const double at = marks[i].getTimeStamp();
        sum.corrected += (at - sum.last) * sum.secondsPerTick;
        sum.last = at;
        for (; i < marks.size() && marks[i].getTimeStamp() == at; ++i)
            if (marks[i].isTempoMetaEvent())
                sum.secondsPerTick = tickLength * marks[i].getTempoSecondsPerQuarterNote();
        sums.push_back ({at, sum});
    }
    start = {0.0, 0.0, 0.5 * tickLength};
}

void TempoMap::toSeconds (Events& track) const
{
    if (format < 0)
    {
        // The high byte is the negated frame rate, the low byte the ticks per frame: -25 and 40
        // make 1000 ticks a second, so tick 500 becomes 0.5.
        for (auto& message : track)
            message.setTimeStamp (message.getTimeStamp() / (-(format >> 8) * (format & 0xff)));
        return;
    }
    size_t passed = 0; // marks before the current time
    for (auto& message : track)
    {
        const double ticks = message.getTimeStamp();
        // Strictly less: an event at a mark's own tick is still timed from the sum before it. The
        // index only moves forward, hence the need for ordered time stamps.
        while (passed < sums.size() && sums[passed].first < ticks)
            ++passed;
        const auto& sum = passed == 0 ? start : sums[passed - 1].second;
        message.setTimeStamp (sum.corrected + (ticks - sum.last) * sum.secondsPerTick);
    }
}
} // namespace morvel
