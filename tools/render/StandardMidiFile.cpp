#include "StandardMidiFile.h"

#include "../../patterns/StandardMidiFileReader.h"
#include "NotePairs.h"
#include "TempoMap.h"

#include <algorithm>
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

// Throws the type that the public function catches. Being noreturn, it lets a check call it
// without a return afterwards.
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
    // Format 0 means a single track by definition.
    if (header.format == 0 && header.trackCount != 1)
        refuse ("format 0 with " + juce::String (header.trackCount) + " tracks (it has 1)");
    if (header.division == 0)
        refuse ("division 0 (no ticks per quarter note)");
    // With the top bit set, the high byte is a negative frame rate and the low byte the ticks per
    // frame. 0xE728 is 25 frames of 40 ticks; 0xE700 is not 0 as a whole but has no ticks.
    if ((header.division & 0x8000) != 0 && (header.division & 0xff) == 0)
        refuse ("an SMPTE division with 0 ticks per frame");
}

/** Seconds follow from the tempo: a tempo event must be whole and not 0. */
void checkTempo (const MidiFileEvent& event)
{
    if (!event.isMeta (0x51))
        return;
    // The size is checked first because the next test reads three bytes.
    if (event.dataSize != 3)
        refuse ("a tempo event of " + juce::String ((juce::int64) event.dataSize) + " bytes " +
                at (event.offset) + " (a tempo has 3)");
    // The bytes are microseconds per quarter note: 07 A1 20 is 500000, or 120 BPM. The OR is 0
    // when all three are.
    if ((event.data[0] | event.data[1] | event.data[2]) == 0)
        refuse ("tempo 0 " + at (event.offset));
}

// file must be the start of the data given to the reader, since event.offset counts from there.
juce::MidiMessage asMessage (const MidiFileEvent& event, const uint8_t* file)
{
    const auto tick = (double) event.tick;
    // A meta event is taken as it is stored, with its type and length bytes, which is the form
    // MidiMessage expects.
    if (event.type == MidiFileEvent::Type::meta)
        return {file + event.offset, (int) event.storedSize, tick};
    // A message or system exclusive: the status byte and the data, without a length in between.
    juce::HeapBlock<uint8_t> raw (event.dataSize + 1);
    // A note-on with two data bytes becomes three bytes here. MidiMessage copies them, so the
    // block may go at the end of the function.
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

    return pairedSequence (merged);
}
} // namespace

MidiFileReading readStandardMidiFile (const uint8_t* data, size_t size)
{
    // Refused before any parsing. The shift turns bytes into the 200 shown in the message.
    if (size > maxMidiFileBytes)
        return {{}, "larger than " + juce::String ((juce::int64) (maxMidiFileBytes >> 20)) + " MB"};
    try
    {
        return {readFile (data, size), {}};
    }
    catch (const MidiFileFault& fault)
    {
        // Other exceptions, such as a failed allocation, pass through to the caller.
        return {{}, fault.reason};
    }
}
} // namespace morvel
