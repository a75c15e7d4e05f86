#include "StandardMidiFile.h"

#include "../../patterns/StandardMidiFileReader.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace morvel
{
namespace
{
/** The renderer reads what the framework's reader read before it, so renders stay the same. */
MidiFileRules renderRules()
{
    MidiFileRules rules;
    rules.riffWrapper = true;
    rules.everyChunkIsATrack = true;
    rules.runningStatusAcrossMetaAndSysEx = true;
    rules.systemMessagesInTracks = true;
    rules.maxEvents = maxMidiFileEvents;
    return rules;
}

[[noreturn]] void refuse (const juce::String& reason)
{
    throw MidiFileFault{MidiFileFault::Kind::damaged, reason};
}

juce::String at (size_t offset)
{
    return "at byte " + juce::String ((juce::int64) offset);
}

void checkHeader (const MidiFileHeader& header)
{
    if (header.format > 2)
        refuse ("format " + juce::String (header.format) + " (only 0, 1 and 2 exist)");
    if (header.trackCount == 0)
        refuse ("no tracks");
    if (header.format == 0 && header.trackCount != 1)
        refuse ("format 0 with " + juce::String (header.trackCount) + " tracks (it has 1)");
    if (header.division == 0)
        refuse ("division 0 (no ticks per quarter note)");
    if ((header.division & 0x8000) != 0 && (header.division & 0xff) == 0)
        refuse ("an SMPTE division with 0 ticks per frame");
}

/** Seconds follow from the tempo: a tempo event must be whole and not 0. */
void checkTempo (const MidiFileEvent& event)
{
    if (!event.isMeta (0x51))
        return;
    if (event.dataSize != 3)
        refuse ("a tempo event of " + juce::String ((juce::int64) event.dataSize) + " bytes " +
                at (event.offset) + " (a tempo has 3)");
    if ((event.data[0] | event.data[1] | event.data[2]) == 0)
        refuse ("tempo 0 " + at (event.offset));
}

juce::MidiMessage asMessage (const MidiFileEvent& event, const uint8_t* file)
{
    const auto tick = (double) event.tick;
    if (event.type == MidiFileEvent::Type::meta)
        return {file + event.offset, (int) event.storedSize, tick};
    // A message or system exclusive: the status byte and the data, without a length in between.
    juce::HeapBlock<uint8_t> raw (event.dataSize + 1);
    raw[0] = event.status;
    std::copy (event.data, event.data + event.dataSize, raw.get() + 1);
    return {raw.get(), (int) event.dataSize + 1, tick};
}

using Events = std::vector<juce::MidiMessage>;

/** Within one time stamp, note-offs go before note-ons, so a repeated note is not cut short. */
void sortTrack (Events& events)
{
    std::stable_sort (events.begin(), events.end(),
                      [] (const juce::MidiMessage& a, const juce::MidiMessage& b)
                      {
                          if (a.getTimeStamp() != b.getTimeStamp())
                              return a.getTimeStamp() < b.getTimeStamp();
                          return a.isNoteOff() && b.isNoteOn();
                      });
}

/** A note's channel and key as one index, or -1 for a message that is neither a note-on nor a note-off. */
int noteKey (const juce::MidiMessage& message)
{
    if (!message.isNoteOn() && !message.isNoteOff())
        return -1;
    return (message.getChannel() - 1) * 128 + message.getNoteNumber();
}

constexpr size_t noteKeys = 16 * 128;

/** The framework's pairing of note-ons with note-offs (MidiMessageSequence::updateMatchedPairs), in one
    pass over events sorted by time: a note-on is paired with the next note-off of its channel and key, and
    when another note-on of that key comes first, a note-off is put just before it, at its time. Calls
    `add` for every event of the result in order, with the note-on a note-off ends (or -1). */
template <typename Add>
void pairNotes (const Events& events, Add&& add)
{
    std::array<long, noteKeys> sounding;
    sounding.fill (-1);
    long added = 0;
    for (const auto& message : events)
    {
        const int key = noteKey (message);
        if (key >= 0 && message.isNoteOn())
        {
            if (sounding[(size_t) key] >= 0)
            {
                add (juce::MidiMessage::noteOff (message.getChannel(), message.getNoteNumber())
                         .withTimeStamp (message.getTimeStamp()),
                     sounding[(size_t) key]);
                ++added;
            }
            add (message, -1L);
            sounding[(size_t) key] = added++;
        }
        else
        {
            const long ends = key >= 0 ? std::exchange (sounding[(size_t) key], -1L) : -1L;
            add (message, ends);
            ++added;
        }
    }
}

Events withNoteOffs (const Events& events)
{
    Events paired;
    paired.reserve (events.size());
    pairNotes (events, [&paired] (const juce::MidiMessage& message, long) { paired.push_back (message); });
    return paired;
}

/** The framework's conversion of ticks to seconds (MidiFile::convertTimestampTicksToSeconds), with the
    tempo map walked once: its running sum is kept after each time at which tempo or metre events sit, so
    each event's time is that sum plus the ticks since, with the same operations in the same order. */
class TempoMap
{
public:
    TempoMap (const std::vector<Events>& tracks, short timeFormat) : format (timeFormat)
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

    /** Converts a track's time stamps, which are in order, in place. */
    void toSeconds (Events& track) const
    {
        if (format < 0)
        {
            for (auto& message : track)
                message.setTimeStamp (message.getTimeStamp() / (-(format >> 8) * (format & 0xff)));
            return;
        }
        size_t passed = 0; // marks before the current time
        for (auto& message : track)
        {
            const double ticks = message.getTimeStamp();
            while (passed < sums.size() && sums[passed].first < ticks)
                ++passed;
            const auto& sum = passed == 0 ? start : sums[passed - 1].second;
            message.setTimeStamp (sum.corrected + (ticks - sum.last) * sum.secondsPerTick);
        }
    }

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

juce::MidiMessageSequence readFile (const uint8_t* data, size_t size)
{
    MidiFileReader file (data, size, renderRules());
    checkHeader (file.header());

    std::vector<Events> tracks;
    while (auto track = file.nextTrack())
    {
        Events events;
        try
        {
            while (const auto event = track->next())
            {
                checkTempo (*event);
                events.push_back (asMessage (*event, data));
            }
        }
        catch (const MidiFileFault& fault)
        {
            refuse ("track " + juce::String ((juce::int64) tracks.size() + 1) + ": " + fault.reason);
        }
        sortTrack (events);
        tracks.push_back (withNoteOffs (events));
    }
    if (tracks.empty())
        refuse ("no tracks (no MTrk chunk)");
    if (file.bytesLeft() != 0)
        refuse (juce::String ((juce::int64) file.bytesLeft()) + " bytes after the last track, " +
                at (file.position()));

    // The division, as the framework keeps it: an SMPTE one (the top bit set) reads as negative.
    const TempoMap tempo (tracks, (short) (int16_t) file.header().division);
    Events merged;
    for (auto& track : tracks)
    {
        tempo.toSeconds (track);
        merged.insert (merged.end(), track.begin(), track.end());
        Events().swap (track);
    }
    // All tracks by time, the earlier track first at one time, then paired again across them.
    std::stable_sort (merged.begin(), merged.end(),
                      [] (const juce::MidiMessage& a, const juce::MidiMessage& b)
                      { return a.getTimeStamp() < b.getTimeStamp(); });

    juce::MidiMessageSequence phrase;
    std::vector<juce::MidiMessageSequence::MidiEventHolder*> holders;
    holders.reserve (merged.size());
    pairNotes (merged,
               [&] (const juce::MidiMessage& message, long endsNoteAt)
               {
                   holders.push_back (phrase.addEvent (message)); // in order, so at the end
                   if (endsNoteAt >= 0)
                       holders[(size_t) endsNoteAt]->noteOffObject = holders.back();
               });
    return phrase;
}
} // namespace

MidiFileReading readStandardMidiFile (const uint8_t* data, size_t size)
{
    if (size > maxMidiFileBytes)
        return {{}, "larger than " + juce::String ((juce::int64) (maxMidiFileBytes >> 20)) + " MB"};
    try
    {
        return {readFile (data, size), {}};
    }
    catch (const MidiFileFault& fault)
    {
        return {{}, fault.reason};
    }
}
} // namespace morvel
