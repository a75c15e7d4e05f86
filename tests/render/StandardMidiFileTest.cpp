// The renderer's MIDI file reader: valid files read exactly as the framework's reader reads them (so
// renders stay the same), malformed ones are refused with the reason and where.

#include "tools/render/StandardMidiFile.h"
#include "patterns/StandardMidiFileReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace morvel;

namespace
{
using Bytes = std::vector<uint8_t>;

// Builds MIDI files byte by byte or through JUCE's writer, hands them to readStandardMidiFile and
// checks the phrase or the error that comes back. Accepted files are compared with JUCE's own
// reader and with a slower reading that takes the events from MidiFileReader and leaves sorting
// and pairing to JUCE. Refused files must give a one-line reason and an empty phrase. The byte
// helpers nest, from numbers and text through chunks and tracks to whole files, so a malformed
// case can spoil one part and keep the rest well formed.
Bytes operator+ (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// Most significant byte first, as MIDI files store numbers: 480 becomes 00 00 01 E0.
Bytes be32 (uint32_t v)
{
    return {(uint8_t) (v >> 24), (uint8_t) (v >> 16), (uint8_t) (v >> 8), (uint8_t) v};
}
Bytes text (const char* s)
{
    return Bytes (s, s + std::strlen (s));
}

// The length is a parameter so that a test can give a false one: six bytes follow whatever it
// says. Nor is the track count tied to the tracks appended later, which the refusal cases use as
// well.
Bytes header (int format, int tracks, int division, uint32_t length = 6)
{
    return text ("MThd") + be32 (length) + Bytes{(uint8_t) (format >> 8),   (uint8_t) format,
                                                 (uint8_t) (tracks >> 8),   (uint8_t) tracks,
                                                 (uint8_t) (division >> 8), (uint8_t) division};
}

Bytes chunk (const char* type, const Bytes& body)
{
    return text (type) + be32 ((uint32_t) body.size()) + body;
}
Bytes track (const Bytes& body)
{
    return chunk ("MTrk", body);
}
// The header takes 14 bytes and the chunk's type and length 8, so the body starts at byte 22.
// Offsets in the expected refusals count from there.
Bytes oneTrack (const Bytes& body)
{
    return header (0, 1, 480) + track (body);
}

// The leading zero is the event's delta time, so this can directly follow a complete event.
const Bytes endOfTrack{0x00, 0xff, 0x2f, 0x00};

MidiFileReading read (const Bytes& bytes)
{
    return readStandardMidiFile (bytes.data(), bytes.size());
}

/** What the framework's own reader makes of the file, merged as the renderer always merged it. */
juce::MidiMessageSequence frameworkReading (const Bytes& bytes, bool& ok)
{
    juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
    juce::MidiFile file;
    // A time format of 0 gives ticks no length, so it counts as a failure even if the reader took
    // the file.
    ok = file.readFrom (in, true) && file.getTimeFormat() != 0;
    file.convertTimestampTicksToSeconds();
    juce::MidiMessageSequence phrase;
    for (int t = 0; t < file.getNumTracks(); ++t)
        phrase.addSequence (*file.getTrack (t), 0.0);
    phrase.sort();
    // The copies made by addSequence carry no note-off links. Pairing again on the merged list
    // also lets an event from another track on the same channel and key end a note.
    phrase.updateMatchedPairs();
    return phrase;
}

/** How the renderer read files before its reading was made linear: the framework's sequences, sort and
    pairing, track by track and then merged (quadratic in the events on one key, the tracks and the tempo
    changes, so only for small files). What it gives is what every render was made from. */
juce::MidiMessageSequence previousReading (const Bytes& bytes)
{
    morvel::MidiFileRules rules;
    rules.riffWrapper = true;
    rules.everyChunkIsATrack = true;
    rules.runningStatusAcrossMetaAndSysEx = true;
    rules.systemMessagesInTracks = true;
    morvel::MidiFileReader file (bytes.data(), bytes.size(), rules);
    juce::MidiFile midiFile;
    // An SMPTE division has its top bit set: 25 frames of 40 ticks is E728h, which the cast turns
    // into -6360, and JUCE takes a negative value as SMPTE time.
    midiFile.setTicksPerQuarterNote ((int16_t) file.header().division);
    while (auto track = file.nextTrack())
    {
        std::vector<juce::MidiMessage> events;
        while (const auto event = track->next())
        {
            if (event->type == morvel::MidiFileEvent::Type::meta)
            {
                events.emplace_back (bytes.data() + event->offset, (int) event->storedSize,
                                     (double) event->tick);
                continue;
            }
            // Under running status the file holds no status byte for the event, so the message is
            // put together from the reader's status and the data bytes. Meta events stand whole in
            // the file and are copied as stored.
            std::vector<uint8_t> raw{event->status};
            raw.insert (raw.end(), event->data, event->data + event->dataSize);
            events.emplace_back (raw.data(), (int) raw.size(), (double) event->tick);
        }
        std::stable_sort (events.begin(), events.end(),
                          [] (const juce::MidiMessage& a, const juce::MidiMessage& b)
                          {
                              if (a.getTimeStamp() != b.getTimeStamp())
                                  return a.getTimeStamp() < b.getTimeStamp();
                              // At one tick a note-off compares before a note-on, so that a key
                              // struck again there ends its old note first.
                              return a.isNoteOff() && b.isNoteOn();
                          });
        juce::MidiMessageSequence sequence;
        for (const auto& message : events)
            sequence.addEvent (message);
        // Pairs within the track before the merge. Where a key is struck again without a release,
        // JUCE adds a note-off at the time of the second note-on, and the merge then carries it
        // like any other event.
        sequence.updateMatchedPairs();
        midiFile.addTrack (sequence);
    }
    // Waits until all tracks are in, since a tempo change in one track sets the times of events in
    // the others too.
    midiFile.convertTimestampTicksToSeconds();
    juce::MidiMessageSequence phrase;
    for (int track = 0; track < midiFile.getNumTracks(); ++track)
        phrase.addSequence (*midiFile.getTrack (track), 0.0);
    phrase.sort();
    phrase.updateMatchedPairs();
    return phrase;
}

/** Where two readings first differ (time stamps to the bit, bytes, which note-off ends each note-on), or
    empty. */
std::string firstDifference (const juce::MidiMessageSequence& ours, const juce::MidiMessageSequence& theirs)
{
    if (ours.getNumEvents() != theirs.getNumEvents())
        return std::to_string (ours.getNumEvents()) + " events, expected " +
               std::to_string (theirs.getNumEvents());
    for (int i = 0; i < theirs.getNumEvents(); ++i)
    {
        const auto& a = ours.getEventPointer (i)->message;
        const auto& b = theirs.getEventPointer (i)->message;
        const auto at = "event " + std::to_string (i) + " (" + b.getDescription().toStdString() + "): ";
        const double ta = a.getTimeStamp(), tb = b.getTimeStamp();
        // Compared as bits, so a difference in the last place of a rounded sum is found. The
        // message shows six decimals and can print two times that look the same.
        if (std::memcmp (&ta, &tb, sizeof (double)) != 0)
            return at + "time " + std::to_string (ta) + ", expected " + std::to_string (tb);
        if (a.getRawDataSize() != b.getRawDataSize() ||
            std::memcmp (a.getRawData(), b.getRawData(), (size_t) a.getRawDataSize()) != 0)
            return at + "other bytes: " + a.getDescription().toStdString();
        // The index is -1 for a note-on with no end, so a hanging note must hang in both.
        if (ours.getIndexOfMatchingKeyUp (i) != theirs.getIndexOfMatchingKeyUp (i))
            return at + "ended by event " + std::to_string (ours.getIndexOfMatchingKeyUp (i)) +
                   ", expected " + std::to_string (theirs.getIndexOfMatchingKeyUp (i));
    }
    return {};
}

// Seven bits a byte, highest group first, with the top bit set on all but the last. For 480 the
// last byte is 60h, and 480 >> 7 = 3 goes in front as 83h, giving 83 60; 0 gives a single 00.
Bytes variableLength (uint32_t value)
{
    Bytes bytes{(uint8_t) (value & 0x7f)};
    while ((value >>= 7) != 0)
        bytes.insert (bytes.begin(), (uint8_t) (0x80 | (value & 0x7f)));
    return bytes;
}

/** Note-ons a tick apart that are never released, on the keys (channel * 128 + note) given in turn. */
Bytes unmatchedNoteOns (int count, const std::vector<int>& keys)
{
    Bytes body;
    for (int i = 0; i < count; ++i)
    {
        // The low seven bits are the note and those above them the channel counted from 0: 2047 is
        // 15 * 128 + 127, channel 16 note 127, the largest key that fits. The list must not be
        // empty, as its size is the divisor.
        const int key = keys[(size_t) i % keys.size()];
        body.insert (body.end(), {(uint8_t) (i == 0 ? 0 : 1), (uint8_t) (0x90 | (key >> 7)),
                                  (uint8_t) (key & 0x7f), 100});
    }
    return body + endOfTrack;
}

/** Random tracks of what breaks pairing and timing: notes on few keys that meet at one tick, velocity-0
    note-offs, note-ons without offs, tempo and metre changes at the notes' ticks, other messages. */
Bytes randomFile (std::mt19937& random, int tracks, int eventsPerTrack)
{
    Bytes file = header (1, tracks, (int) std::uniform_int_distribution<> (24, 960) (random));
    std::uniform_int_distribution<> kind (0, 11), key (60, 62), channel (0, 1), delta (0, 3);
    for (int t = 0; t < tracks; ++t)
    {
        Bytes body;
        for (int e = 0; e < eventsPerTrack; ++e)
        {
            // The first draw gives 0 one time in four; otherwise a second draw sets 0, 40, 80 or
            // 120 ticks. So about 7 events in 16 share the tick of the one before, where order and
            // pairing are hardest.
            body = body + variableLength ((uint32_t) (delta (random) == 0 ? 0 : delta (random) * 40));
            const auto status = [&] (int high) { return (uint8_t) (high | channel (random)); };
            switch (kind (random))
            {
            // Four kinds in twelve are note-ons against three that are note-offs, so with three
            // keys on two channels notes are often struck again or left hanging.
            case 0:
            case 1:
            case 2:
            case 3:
                body = body + Bytes{status (0x90), (uint8_t) key (random), 100};
                break;
            case 4:
            case 5:
                body = body + Bytes{status (0x80), (uint8_t) key (random), 0};
                break;
            case 6:
                body = body + Bytes{status (0x90), (uint8_t) key (random), 0};
                break;
            case 7:
                // Adds 60 to 62 to the middle byte: 07 DD 20 is 515360 microseconds a quarter note
                // and 07 DF 20 is 515872, so the tempo changes by small steps.
                body = body + Bytes{0xff, 0x51, 0x03, 0x07, (uint8_t) (0xa1 + key (random)), 0x20};
                break;
            case 8:
                body = body + Bytes{0xff, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08};
                break;
            case 9:
                body =
                    body + Bytes{status (0xa0), (uint8_t) key (random), 30}; // key pressure on a note's key
                break;
            case 10:
                body = body + Bytes{status (0xb0), 1, (uint8_t) key (random)};
                break;
            default:
                body = body + Bytes{0xff, 0x01, 0x01, 'x'};
                break;
            }
        }
        file = file + track (body + endOfTrack);
    }
    return file;
}

Bytes written (const juce::MidiFile& file)
{
    juce::MemoryOutputStream out;
    file.writeTo (out, file.getNumTracks() == 1 ? 0 : 1);
    const auto* data = static_cast<const uint8_t*> (out.getData());
    return Bytes (data, data + out.getDataSize());
}

juce::MidiFile conductedSong()
{
    juce::MidiMessageSequence conductor, bass, lead;
    conductor.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    conductor.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0);
    // This tempo keeps later times from being round: tick 2400 falls at 2 * 0.5 + 3 * 0.666667 =
    // 3.000001 s, so a change in how the seconds are added up can show in the last bits.
    conductor.addEvent (juce::MidiMessage::tempoMetaEvent (666667), 960);
    conductor.addEvent (juce::MidiMessage::timeSignatureMetaEvent (7, 8), 1700);
    conductor.addEvent (juce::MidiMessage::tempoMetaEvent (400000), 2400);
    for (int step = 0; step < 32; ++step) // running status, repeated notes meeting at one tick
    {
        bass.addEvent (juce::MidiMessage::noteOn (2, 36 + step % 3, (juce::uint8) (60 + step)), step * 120);
        bass.addEvent (juce::MidiMessage::noteOff (2, 36 + step % 3), step * 120 + 120);
    }
    lead.addEvent (juce::MidiMessage::textMetaEvent (3, "lead"), 0);
    lead.addEvent (juce::MidiMessage::programChange (1, 5), 0);
    lead.addEvent (juce::MidiMessage::controllerEvent (1, 1, 90), 10);
    lead.addEvent (juce::MidiMessage::channelPressureChange (1, 40), 20);
    lead.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 30);
    const juce::uint8 sysex[] = {0x7e, 0x7f, 0x09, 0x01};
    lead.addEvent (juce::MidiMessage::createSysExMessage (sysex, 4), 40);
    lead.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 100);
    lead.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 0), 3000); // a velocity-0 note-off
    lead.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 90), 3000);
    lead.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 80), 3100); // a second on, no off between
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    for (auto* sequence : {&conductor, &bass, &lead})
        file.addTrack (*sequence);
    return file;
}

juce::MidiFile smpteClip()
{
    juce::MidiMessageSequence clip;
    clip.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    clip.addEvent (juce::MidiMessage::noteOff (1, 60), 1234);
    juce::MidiFile file;
    // 25 frames of 40 ticks make 1000 ticks a second, so the note-off at tick 1234 falls at 1.234
    // s without any tempo.
    file.setSmpteTimeFormat (25, 40);
    file.addTrack (clip);
    return file;
}

// The outer length counts what follows it: RMID, data and the inner length at 4 bytes each, which
// makes the 12, and then the MIDI file itself.
Bytes rmidWrapped (const Bytes& midi)
{
    return text ("RIFF") + be32 ((uint32_t) midi.size() + 12) + text ("RMID") + text ("data") +
           be32 ((uint32_t) midi.size()) + midi;
}
} // namespace

TEST (StandardMidiFile, ValidFilesReadExactlyAsTheFrameworkReadsThem)
{
    // After the text event the bytes 10 3C 00 have no status of their own. The 90h from before it
    // must still hold, which makes them a velocity-0 note-on, so note 60 ends at tick 16 + 16 =
    // 32.
    const Bytes runningStatusOverMeta = oneTrack (
        {0x00, 0x90, 60, 100, 0x10, 0xff, 0x01, 0x02, 'h', 'i', 0x10, 60, 0, 0x00, 0xff, 0x2f, 0x00});
    // 83 60 is a delta of 480 ticks. The track just stops where its chunk ends, and that must be
    // accepted.
    const Bytes noEndOfTrack = oneTrack ({0x00, 0x90, 64, 100, 0x83, 0x60, 0x80, 64, 0});
    const struct
    {
        const char* name;
        Bytes file;
    } cases[] = {
        {"format 1, tempo and metre changes, running status, sysex", written (conductedSong())},
        {"SMPTE division", written (smpteClip())},
        {"inside an RMID wrapper", rmidWrapped (written (conductedSong()))},
        {"running status across a meta event", runningStatusOverMeta},
        {"a track without End of Track", noEndOfTrack},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        bool frameworkOk = false;
        const auto expected = frameworkReading (c.file, frameworkOk);
        ASSERT_TRUE (frameworkOk);
        const auto reading = read (c.file);
        ASSERT_EQ (reading.error, juce::String());
        ASSERT_EQ (reading.phrase.getNumEvents(), expected.getNumEvents());
        ASSERT_GT (expected.getNumEvents(), 0);
        for (int i = 0; i < expected.getNumEvents(); ++i)
        {
            const auto& ours = reading.phrase.getEventPointer (i)->message;
            const auto& theirs = expected.getEventPointer (i)->message;
            // Exact equality, with no tolerance. The note-off links are not compared here;
            // firstDifference does that in a later test.
            ASSERT_EQ (ours.getTimeStamp(), theirs.getTimeStamp()) << "event " << i;
            ASSERT_EQ (ours.getRawDataSize(), theirs.getRawDataSize()) << "event " << i;
            ASSERT_EQ (std::memcmp (ours.getRawData(), theirs.getRawData(), (size_t) ours.getRawDataSize()),
                       0)
                << "event " << i << ": " << theirs.getDescription();
        }
    }
}

TEST (StandardMidiFile, MalformedFilesAreRefusedWithTheReason)
{
    const Bytes note{0x00, 0x90, 60, 100};
    // The offsets follow from the layout. A lone track's first delta is byte 22 and its event byte
    // 23, and a three-byte body is cut at byte 25. In "MThd garbage" the four characters after
    // MThd are read as the header length, far more than the 12 bytes there are.
    const struct
    {
        const char* name;
        Bytes file;
        const char* reason;
    } cases[] = {
        {"empty", {}, "truncated at byte 0, inside the header"},
        {"not MIDI", text ("not midi at all"), "does not start with MThd"},
        {"header cut short", text ("MThd") + Bytes{0, 0}, "truncated at byte 6, inside the header"},
        {"header length past the end", text ("MThd garbage"), "runs past the end of the file (12 bytes)"},
        {"header too short", header (0, 1, 480, 4) + track (endOfTrack), "a header of 4 bytes at byte 0"},
        {"no tracks", header (1, 0, 480), "no tracks"},
        {"only a chunk of another kind", header (0, 1, 480) + chunk ("XFIH", {1, 2, 3}), "no MTrk chunk"},
        {"format 3", header (3, 1, 480) + track (endOfTrack), "format 3 (only 0, 1 and 2 exist)"},
        {"format 0 with two tracks", header (0, 2, 480) + track (endOfTrack) + track (endOfTrack),
         "format 0 with 2 tracks"},
        {"division 0", header (0, 1, 0) + track (endOfTrack), "division 0"},
        {"SMPTE without ticks", header (0, 1, 0xe700) + track (endOfTrack), "0 ticks per frame"},
        {"chunk length past the end", header (0, 1, 480) + text ("MTrk") + be32 (100) + note,
         "chunk length 100 at byte 14 runs past the end of the file (26 bytes)"},
        {"fewer tracks than the header names", header (1, 2, 480) + track (endOfTrack),
         "truncated at byte 26: the header names 2 tracks, the file holds 1"},
        {"bytes after the last track", oneTrack (endOfTrack) + Bytes{0, 0, 0},
         "3 bytes after the last track"},
        {"running status first", oneTrack (Bytes{0x00, 60, 100} + endOfTrack),
         "track 1: running status without a status byte before it at byte 23"},
        {"tempo 0", oneTrack (Bytes{0x00, 0xff, 0x51, 0x03, 0, 0, 0} + note), "track 1: tempo 0 at byte 23"},
        {"tempo of two bytes", oneTrack (Bytes{0x00, 0xff, 0x51, 0x02, 7, 0xa1} + note),
         "a tempo event of 2 bytes at byte 23"},
        {"delta of five bytes", oneTrack (Bytes{0x80, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 100}),
         "a variable-length number longer than 4 bytes at byte 22"},
        {"message cut by the chunk end", oneTrack ({0x00, 0x90, 60}),
         "track 1: truncated at byte 25, inside a MIDI message"},
        {"delta without an event", oneTrack (note + Bytes{0x10}), "a delta time without its event"},
        {"status byte inside a message", oneTrack ({0x00, 0x90, 60, 0x90, 60, 100}),
         "status byte 90h inside the MIDI message that starts at byte 23"},
        {"meta event past the chunk end", oneTrack ({0x00, 0xff, 0x01, 0x10, 'a'}), "inside a meta event"},
        {"sysex past the chunk end", oneTrack ({0x00, 0xf0, 0x05, 0x7e, 0xf7}),
         "inside a system exclusive event"},
        {"second track broken", header (1, 2, 480) + track (note + endOfTrack) + track ({0x00, 60, 100}),
         "track 2: running status"},
        {"RIFF without MIDI", text ("RIFF") + be32 (4) + text ("WAVE"),
         "truncated at byte 12, inside the RIFF"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto reading = read (c.file);
        // The table holds only a piece of each message, so wording around it may change without
        // failing the test.
        EXPECT_TRUE (reading.error.contains (c.reason)) << reading.error;
        EXPECT_FALSE (reading.error.containsAnyOf ("\r\n"));
        // Nothing is handed over in part: the case with a broken second track has a good first
        // one, and its note must not appear either.
        EXPECT_EQ (reading.phrase.getNumEvents(), 0);
    }
}

TEST (StandardMidiFile, EventsPastTheBoundAreRefused)
{
    // Two bytes an event (delta 0, running-status program change): a small file, many events.
    Bytes body{0x00, 0xc0, 0x05};
    body.reserve (2 * maxMidiFileEvents + 8);
    // With the event already in the body this makes maxMidiFileEvents + 1, the smallest count over
    // the bound. The reserve covers all 2 * maxMidiFileEvents + 3 bytes, so the vector does not
    // grow on the way.
    for (size_t i = 1; i <= maxMidiFileEvents; ++i)
        body.insert (body.end(), {0x00, 0x05});
    const auto reading = read (oneTrack (body));
    EXPECT_TRUE (reading.error.contains ("more than 4194304 events")) << reading.error;
}

TEST (StandardMidiFile, EverythingAfterEndOfTrackIsNotPartOfTheTrack)
{
    const Bytes note{0x00, 0x90, 60, 100};
    // The extra note lies inside the chunk's stated length, so it is skipped without an error.
    // Bytes behind the last chunk are another matter and are refused.
    const auto reading = read (oneTrack (note + endOfTrack + Bytes{0x00, 0x90, 62, 100}));
    ASSERT_EQ (reading.error, juce::String());
    for (const auto* event : reading.phrase)
        EXPECT_NE (event->message.getNoteNumber(), 62);
}

TEST (StandardMidiFile, FilesReadAsTheyWereReadBeforeTheReadingWasMadeLinear)
{
    // At tick 96 (60h) key 62 is struck again before its note-off appears in the file. Key 60 gets
    // two note-offs, one of them a note-on with velocity 0, and a controller lies between them
    // before it is struck again.
    const Bytes noteOffsAndOnsAtOneTick =
        oneTrack ({0x00, 0x90, 60, 100, 0x00, 0x90, 62, 100, 0x60, 0x90, 62,   100,
                   0x00, 0x80, 60, 0,   0x00, 0xb0, 1,  2,   0x00, 0x90, 60,   0,
                   0x00, 0x80, 62, 0,   0x00, 0x90, 60, 90,  0x00, 0xff, 0x2f, 0x00});
    // In the two-track case the merged notes on key 60 are on at 0, on at 48, off at 96 and off at
    // 144. The first is ended at 48 by an added note-off, and the second at 96 by the first
    // track's note-off, not by its own at 144.
    std::vector<std::pair<std::string, Bytes>> cases = {
        {"format 1, tempo and metre changes, running status, sysex", written (conductedSong())},
        {"SMPTE division", written (smpteClip())},
        {"inside an RMID wrapper", rmidWrapped (written (conductedSong()))},
        {"note-offs and note-ons at one tick in every order", noteOffsAndOnsAtOneTick},
        {"unmatched note-ons on one key", oneTrack (unmatchedNoteOns (3000, {60}))},
        {"unmatched note-ons over keys and channels",
         oneTrack (unmatchedNoteOns (3000, {60, 61, 128 + 60, 2047}))},
        {"a note in one track, another on its key in the next",
         header (1, 2, 96) + track ({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xff, 0x2f, 0x00}) +
             track ({0x30, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xff, 0x2f, 0x00})},
    };
    Bytes manyTracks = header (1, 300, 480);
    // Every track strikes key 60 at ticks 1 and 3, and tracks 128 apart share their other key too,
    // so pairing after the merge runs across tracks at equal times.
    for (int t = 0; t < 300; ++t)
        manyTracks = manyTracks + track (unmatchedNoteOns (4, {t % 128, 60}));
    cases.emplace_back ("300 tracks", manyTracks);
    // A fixed seed lets a failure be repeated with the same standard library. The distributions
    // are not specified to the bit, so another library may make other files.
    std::mt19937 random (20270103);
    for (int i = 0; i < 40; ++i)
        cases.emplace_back ("random file " + std::to_string (i), randomFile (random, 1 + i % 4, 150));

    for (const auto& [name, file] : cases)
    {
        SCOPED_TRACE (name);
        const auto reading = read (file);
        ASSERT_EQ (reading.error, juce::String());
        // Two empty readings would compare equal and prove nothing.
        ASSERT_GT (reading.phrase.getNumEvents(), 0);
        EXPECT_EQ (firstDifference (reading.phrase, previousReading (file)), "");
    }
}

TEST (StandardMidiFile, ManyNoteOnsWithoutNoteOffsEachEndAtTheNextOnItsKey)
{
    // Far more than the pairing could take before (it searched ahead from every note-on and moved the
    // events after each note-off it put in).
    constexpr int count = 300000;
    // The last key is channel 10 note 67. A key returns every three events, so its next note-on is
    // three ticks later.
    const std::vector<int> keys{60, 64, 128 * 9 + 67};
    const auto reading = read (oneTrack (unmatchedNoteOns (count, keys)));
    ASSERT_EQ (reading.error, juce::String());
    const auto& phrase = reading.phrase;
    // With 3 keys the phrase has 300000 + 299997 + 1 = 599998 events.
    const int keyCount = (int) keys.size();
    // Every note-on but the last on each key gets a note-off; End of Track follows.
    ASSERT_EQ (phrase.getNumEvents(), count + (count - keyCount) + 1);

    int noteOns = 0;
    for (int i = 0; i < phrase.getNumEvents(); ++i)
    {
        const auto& message = phrase.getEventPointer (i)->message;
        if (!message.isNoteOn())
            continue;
        // Counts note-ons only, as the added note-offs shift the phrase index. The count gives
        // back the key the file was built with.
        const int on = noteOns++;
        const int key = keys[(size_t) on % keys.size()];
        ASSERT_EQ (message.getChannel(), key / 128 + 1);
        ASSERT_EQ (message.getNoteNumber(), key % 128);
        const int offIndex = phrase.getIndexOfMatchingKeyUp (i);
        if (on >= count - keyCount)
        {
            ASSERT_EQ (offIndex, -1) << "the last note-on of its key has nothing to end it";
            continue;
        }
        ASSERT_GT (offIndex, i);
        const auto& off = phrase.getEventPointer (offIndex)->message;
        ASSERT_TRUE (off.isNoteOff());
        ASSERT_EQ (off.getChannel(), message.getChannel());
        ASSERT_EQ (off.getNoteNumber(), message.getNoteNumber());
        // Just before the next note-on of its key, at its time.
        const auto& next = phrase.getEventPointer (offIndex + 1)->message;
        ASSERT_TRUE (next.isNoteOn() && next.getNoteNumber() == message.getNoteNumber() &&
                     next.getChannel() == message.getChannel());
        ASSERT_EQ (off.getTimeStamp(), next.getTimeStamp());
        // 480 ticks a quarter note at the default 120 BPM are 960 ticks a second, so three ticks
        // are 0.003125 s. The tolerance covers the rounding of the subtraction.
        ASSERT_NEAR (next.getTimeStamp() - message.getTimeStamp(), keyCount / 960.0, 1.0e-9)
            << "note-on " << on;
    }
    EXPECT_EQ (noteOns, count);
}
