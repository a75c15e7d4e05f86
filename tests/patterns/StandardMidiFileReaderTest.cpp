// The one reader of Standard MIDI Files under the renderer's phrase and the clip reader: the events of each
// track with their ticks and bytes, and each rule in which those two readers differ, both ways.

#include "patterns/StandardMidiFileReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace morvel;

namespace
{
using Bytes = std::vector<uint8_t>;

// Concatenates byte runs, so that a track body, its end event and whole chunks can be put together
// from readable pieces.
Bytes join (std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());
    return all;
}

/** A chunk: its four-letter type, its length (big-endian), its body. */
Bytes chunk (const char* type, const Bytes& body)
{
    juce::MemoryOutputStream out;
    out.write (type, 4);
    // The length is the true size of the body, so a fault in a test file comes from the bytes
    // given to it and not from a mismatched chunk length.
    out.writeIntBigEndian ((int) body.size());
    out.write (body.data(), body.size());
    const auto* bytes = static_cast<const uint8_t*> (out.getData());
    return {bytes, bytes + out.getDataSize()};
}

/** Format 1 at 480 ticks per quarter note. */
Bytes header (int tracks)
{
    // The fields are format, track count and ticks per beat, two bytes each with the high byte
    // first. The count fills only the low byte, so it must stay below 256.
    return chunk ("MThd", {0, 1, 0, (uint8_t) tracks, 0x01, 0xe0});
}

// Delta time 0, then meta event 2f with a data length of 0.
const Bytes endOfTrack{0x00, 0xff, 0x2f, 0x00};

/** Every event of every track, one line each: track, tick, offset, status, data bytes. */
juce::String eventsOf (const Bytes& file, const MidiFileRules& rules)
{
    MidiFileReader reader (file.data(), file.size(), rules);
    juce::StringArray lines;
    int trackNumber = 0;
    // Each track is read to its end before the next is requested. Tracks are numbered here from 1
    // in the order the reader returns them.
    while (auto track = reader.nextTrack())
    {
        ++trackNumber;
        while (const auto event = track->next())
        {
            juce::String line;
            line << trackNumber << " " << (juce::int64) event->tick << " @" << (juce::int64) event->offset
                 << " " << juce::String::toHexString (event->status);
            if (event->type == MidiFileEvent::Type::meta)
                line << " meta " << juce::String::toHexString (event->metaType).paddedLeft ('0', 2);
            // The data leaves out the status, the meta type and the length byte: a sysex stored as
            // f0 02 7e f7 prints as f0 [7e f7].
            line << " [" << juce::String::toHexString (event->data, (int) event->dataSize) << "]";
            lines.add (line);
        }
    }
    // A tail the reader did not consume is reported too, so a track that was passed over cannot go
    // unnoticed.
    if (reader.bytesLeft() != 0)
        lines.add (juce::String ((juce::int64) reader.bytesLeft()) + " bytes left");
    return lines.joinIntoString ("; ");
}

/** The events, or the fault as "cut off: reason" (or "damaged", "not MIDI"). */
juce::String outcome (const Bytes& file, const MidiFileRules& rules)
{
    // Lines gathered before a fault are lost with the exception, so a faulty file gives the fault
    // alone, even if some of its events could be read.
    try
    {
        return eventsOf (file, rules);
    }
    catch (const MidiFileFault& fault)
    {
        const char* kind = fault.kind == MidiFileFault::Kind::notMidi  ? "not MIDI"
                           : fault.kind == MidiFileFault::Kind::cutOff ? "cut off"
                                                                       : "damaged";
        return juce::String (kind) + ": " + fault.reason;
    }
}
} // namespace

TEST (StandardMidiFileReader, TracksGiveTheirEventsWithTicksFromTheirOwnStart)
{
    // Running status, a sysex, a meta event, End of Track, then bytes the track does not hold.
    const auto first = chunk ("MTrk", join ({{0x00, 0x90, 60, 100, 0x83, 0x60, 60, 0, 0x10, 0xf0, 0x02, 0x7e,
                                              0xf7, 0x00, 0xff, 0x01, 0x02, 'h', 'i'},
                                             endOfTrack,
                                             {0x00, 0x90, 62, 100}}));
    // The tick count starts again at 0 here, so this event is at tick 5 and not 496 + 5. Status c3
    // takes a single data byte.
    const auto second = chunk ("MTrk", join ({{0x05, 0xc3, 0x07}, endOfTrack}));
    const auto file = join ({header (2), first, second});
    // The first track's body begins at byte 22, after 14 header bytes and 8 of chunk header. An
    // offset points past the delta time, at the status byte or, under running status, at the first
    // data byte, hence @28. The delta 83 60 is 3 * 128 + 96 = 480, and 0x10 adds 16 to give 496.
    // The note after End of Track is not reported, yet its bytes are skipped by the chunk length,
    // so the second track is found.
    EXPECT_EQ (outcome (file, {}), "1 0 @23 90 [3c 64]; 1 480 @28 90 [3c 00]; 1 496 @31 f0 [7e f7]; "
                                   "1 496 @36 ff meta 01 [68 69]; 1 496 @42 ff meta 2f []; "
                                   "2 5 @58 c3 [07]; 2 5 @61 ff meta 2f []");
}

TEST (StandardMidiFileReader, EachRuleReadsItsWayAndTheFormatsWayByDefault)
{
    const auto oneTrack = [] (const Bytes& body) {
        return join ({header (1), chunk ("MTrk", join ({body, endOfTrack}))});
    };
    // A plain file that the RMID case wraps in 20 leading bytes, which moves its first event from
    // @23 to @43.
    const Bytes midi = oneTrack ({0x00, 0x90, 60, 100});
    struct Case
    {
        const char* what;
        Bytes file;
        std::function<void (MidiFileRules&)> rule;
        juce::String byDefault, withRule;
    };
    // In the first case the data byte 62 at byte 31 has no status of its own. By default the meta
    // event has ended running status, so this is a fault; with the rule the earlier 90 still
    // applies. When every chunk is a track, XFIH uses up the one track the header names and gives
    // no events, leaving the 8 + 4 = 12 bytes of the MTrk chunk unread.
    const Case cases[] = {
        {"running status after a meta event",
         oneTrack ({0x00, 0x90, 60, 100, 0x00, 0xff, 0x01, 0x00, 0x00, 62, 100}),
         [] (MidiFileRules& r) { r.runningStatusAcrossMetaAndSysEx = true; },
         "damaged: running status without a status byte before it at byte 31",
         "1 0 @23 90 [3c 64]; 1 0 @27 ff meta 01 []; 1 0 @31 90 [3e 64]; 1 0 @34 ff meta 2f []"},
        {"running status after a sysex", oneTrack ({0x00, 0x90, 60, 100, 0x00, 0xf7, 0x00, 0x00, 62, 100}),
         [] (MidiFileRules& r) { r.runningStatusAcrossMetaAndSysEx = true; },
         "damaged: running status without a status byte before it at byte 30",
         "1 0 @23 90 [3c 64]; 1 0 @27 f7 []; 1 0 @30 90 [3e 64]; 1 0 @33 ff meta 2f []"},
        {"a system message, running status kept past it",
         oneTrack ({0x00, 0x90, 60, 100, 0x00, 0xf2, 0x01, 0x02, 0x00, 62, 100}),
         [] (MidiFileRules& r) { r.systemMessagesInTracks = true; },
         "damaged: system message F2h at byte 27 (a track holds channel, system exclusive and meta events)",
         "1 0 @23 90 [3c 64]; 1 0 @27 f2 [01 02]; 1 0 @31 90 [3e 64]; 1 0 @34 ff meta 2f []"},
        {"a chunk of another kind before the track",
         join ({header (1), chunk ("XFIH", {1, 2}), chunk ("MTrk", endOfTrack)}),
         [] (MidiFileRules& r) { r.everyChunkIsATrack = true; }, "1 0 @33 ff meta 2f []", "12 bytes left"},
        {"an RMID file",
         join ({{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a', 0, 0, 0, 0}, midi}),
         [] (MidiFileRules& r) { r.riffWrapper = true; }, "not MIDI: does not start with MThd",
         "1 0 @43 90 [3c 64]; 1 0 @47 ff meta 2f []"},
        {"events past the bound, counted across tracks",
         join ({header (2), chunk ("MTrk", endOfTrack), chunk ("MTrk", endOfTrack)}),
         [] (MidiFileRules& r) { r.maxEvents = 1; }, "1 0 @23 ff meta 2f []; 2 0 @35 ff meta 2f []",
         "damaged: more than 1 events"},
    };
    for (const auto& c : cases)
    {
        // Names the case in the failure message of both checks below.
        SCOPED_TRACE (c.what);
        EXPECT_EQ (outcome (c.file, {}), c.byDefault);
        // Starts from the defaults for each case, so a difference in outcome comes from the one
        // rule that was set.
        MidiFileRules rules;
        c.rule (rules);
        EXPECT_EQ (outcome (c.file, rules), c.withRule);
    }
}

TEST (StandardMidiFileReader, FaultsSayWhatKindTheyAre)
{
    // A file shorter than a whole 14-byte header counts as cut off even when its length field is
    // wrong as well; the same kind of wrong length in a longer file is damage. For an overlong
    // delta time the byte named is where the number starts, 22. For a bad data byte both the
    // message's start, 23, and the byte itself, 25, are named.
    const struct
    {
        const char* what;
        Bytes file;
        juce::String outcome;
    } cases[] = {
        {"three bytes", {'M', 'T', 'h'}, "not MIDI: truncated at byte 3, inside the header"},
        {"a header length cut short",
         {'M', 'T', 'h', 'd', 0, 0},
         "cut off: truncated at byte 6, inside the header"},
        {"a short header in a file shorter than a whole one",
         {'M', 'T', 'h', 'd', 0, 0, 0, 0},
         "cut off: a header of 0 bytes at byte 0 (it has 6)"},
        {"a short header", join ({chunk ("MThd", {0, 1}), chunk ("MTrk", endOfTrack)}),
         "damaged: a header of 2 bytes at byte 0 (it has 6)"},
        {"no chunk where the header names one", header (1),
         "cut off: truncated at byte 14: the header names 1 tracks, the file holds 0"},
        {"a chunk header cut short", join ({header (1), {'M', 'T'}}),
         "cut off: truncated at byte 16, inside a chunk header"},
        {"a delta time of five bytes", join ({header (1), chunk ("MTrk", {0x81, 0x81, 0x81, 0x81, 0x01})}),
         "damaged: a variable-length number longer than 4 bytes at byte 22"},
        {"a data byte of 128", join ({header (1), chunk ("MTrk", {0x00, 0x80, 60, 0x80})}),
         "damaged: status byte 80h inside the MIDI message that starts at byte 23 (at byte 25)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (outcome (c.file, {}), c.outcome) << c.what;
}
