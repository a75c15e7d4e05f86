#include "StandardMidiFile.h"

#include <algorithm>
#include <vector>

namespace
{
/** Why the file cannot be used; thrown inside the reader only and returned as its error line. */
struct Malformed
{
    juce::String reason;
};

juce::String at (size_t offset)
{
    return "at byte " + juce::String ((juce::int64) offset);
}

constexpr uint32_t chunkId (const char (&name)[5])
{
    return (uint32_t) (uint8_t) name[0] << 24 | (uint32_t) (uint8_t) name[1] << 16 |
           (uint32_t) (uint8_t) name[2] << 8 | (uint32_t) (uint8_t) name[3];
}

/** Bounded reads over one range of the file; offsets stay those of the whole file, for the messages. */
class ByteReader
{
public:
    ByteReader (const uint8_t* fileData, size_t begin, size_t end) : data (fileData), pos (begin), limit (end)
    {
    }

    size_t position() const noexcept { return pos; }
    size_t remaining() const noexcept { return limit - pos; }
    bool atEnd() const noexcept { return pos >= limit; }
    uint8_t peek() const noexcept { return data[pos]; }
    const uint8_t* pointerAt (size_t offset) const noexcept { return data + offset; }

    uint8_t byte (const juce::String& inside)
    {
        need (1, inside);
        return data[pos++];
    }

    uint32_t bigEndian (int bytes, const juce::String& inside)
    {
        need ((size_t) bytes, inside);
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | data[pos++];
        return value;
    }

    /** A variable-length number of at most four bytes (at most 0x0FFFFFFF), as the format allows. */
    uint32_t variableLength (const juce::String& inside)
    {
        const size_t start = pos;
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
        {
            const uint8_t next = byte (inside);
            value = value << 7 | (uint32_t) (next & 0x7f);
            if ((next & 0x80) == 0)
                return value;
        }
        throw Malformed{"a variable-length number longer than 4 bytes " + at (start)};
    }

    void skip (size_t bytes, const juce::String& inside)
    {
        need (bytes, inside);
        pos += bytes;
    }

private:
    void need (size_t bytes, const juce::String& inside) const
    {
        if (remaining() < bytes)
            throw Malformed{"truncated at byte " + juce::String ((juce::int64) limit) + ", inside " + inside};
    }

    const uint8_t* data;
    size_t pos, limit;
};

/** Data bytes after the status byte of a channel or system message read from a file. */
int dataBytesAfter (uint8_t status) noexcept
{
    if (status < 0xf0)
        return (status & 0xe0) == 0xc0 ? 1 : 2; // program change and channel pressure carry one
    if (status == 0xf1 || status == 0xf3)
        return 1;
    return status == 0xf2 ? 2 : 0;
}

struct TrackReader
{
    ByteReader& in;
    size_t& eventCount;
    std::vector<juce::MidiMessage> events;

    void read()
    {
        double tick = 0.0;
        uint8_t runningStatus = 0;
        while (!in.atEnd())
        {
            tick += (double) in.variableLength ("a delta time");
            if (in.atEnd())
                throw Malformed{"truncated at byte " + juce::String ((juce::int64) in.position()) +
                                ": a delta time without its event"};
            if (++eventCount > maxMidiFileEvents)
                throw Malformed{"more than " + juce::String ((juce::int64) maxMidiFileEvents) + " events"};

            const size_t start = in.position();
            if (in.peek() == 0xff)
            {
                if (readMeta (start, tick))
                    return; // End of Track: anything after it in the chunk is not part of the track
            }
            else if (in.peek() == 0xf0 || in.peek() == 0xf7)
                readSysEx (tick);
            else
                readShortMessage (start, tick, runningStatus);
        }
    }

    bool readMeta (size_t start, double tick)
    {
        in.skip (1, "a meta event");
        const uint8_t type = in.byte ("a meta event");
        const uint32_t length = in.variableLength ("a meta event");
        const size_t dataStart = in.position();
        in.skip (length, "a meta event");
        if (type == 0x51)
        {
            if (length != 3)
                throw Malformed{"a tempo event of " + juce::String (length) + " bytes " + at (start) +
                                " (a tempo has 3)"};
            const auto* tempo = in.pointerAt (dataStart);
            if ((tempo[0] | tempo[1] | tempo[2]) == 0)
                throw Malformed{"tempo 0 " + at (start)};
        }
        events.emplace_back (in.pointerAt (start), (int) (in.position() - start), tick);
        return type == 0x2f;
    }

    void readSysEx (double tick)
    {
        const uint8_t status = in.byte ("a system exclusive event");
        const uint32_t length = in.variableLength ("a system exclusive event");
        const size_t dataStart = in.position();
        in.skip (length, "a system exclusive event");
        // As a message: the status byte and the data, without the length in between.
        juce::HeapBlock<uint8_t> raw (length + 1);
        raw[0] = status;
        std::copy (in.pointerAt (dataStart), in.pointerAt (dataStart) + length, raw.get() + 1);
        events.emplace_back (raw.get(), (int) length + 1, tick);
    }

    void readShortMessage (size_t start, double tick, uint8_t& runningStatus)
    {
        uint8_t status = in.peek();
        if (status < 0x80)
        {
            if (runningStatus == 0)
                throw Malformed{"running status without a status byte before it " + at (start)};
            status = runningStatus;
        }
        else
        {
            in.skip (1, "a MIDI message");
            if (status < 0xf0)
                runningStatus = status; // system messages leave running status as it was
        }

        uint8_t raw[3] = {status, 0, 0};
        const int dataBytes = dataBytesAfter (status);
        for (int i = 1; i <= dataBytes; ++i)
        {
            const size_t offset = in.position();
            raw[i] = in.byte ("a MIDI message");
            if (raw[i] >= 0x80)
                throw Malformed{"status byte " + juce::String::toHexString (raw[i]).toUpperCase() +
                                "h inside the MIDI message that starts " + at (start) + " (" + at (offset) +
                                ")"};
        }
        events.emplace_back (raw, dataBytes + 1, tick);
    }
};

juce::MidiMessageSequence trackSequence (std::vector<juce::MidiMessage>& events)
{
    // Within one time stamp, note-offs go before note-ons, so a repeated note is not cut short.
    std::stable_sort (events.begin(), events.end(),
                      [] (const juce::MidiMessage& a, const juce::MidiMessage& b)
                      {
                          if (a.getTimeStamp() != b.getTimeStamp())
                              return a.getTimeStamp() < b.getTimeStamp();
                          return a.isNoteOff() && b.isNoteOn();
                      });
    juce::MidiMessageSequence sequence;
    for (const auto& message : events)
        sequence.addEvent (message);
    sequence.updateMatchedPairs();
    return sequence;
}

juce::MidiMessageSequence readFile (const uint8_t* data, size_t size)
{
    ByteReader file (data, 0, size);
    uint32_t id = file.bigEndian (4, "the header");
    if (id == chunkId ("RIFF"))
    {
        // An RMID file: the MIDI file sits a few words into the RIFF wrapper.
        for (int word = 0; word < 8 && id != chunkId ("MThd"); ++word)
            id = file.bigEndian (4, "the RIFF wrapper");
        if (id != chunkId ("MThd"))
            throw Malformed{"a RIFF file without an MThd header"};
    }
    else if (id != chunkId ("MThd"))
        throw Malformed{"does not start with MThd"};

    const size_t headerAt = file.position() - 4;
    const uint32_t headerLength = file.bigEndian (4, "the header");
    if (headerLength > file.remaining())
        throw Malformed{"the header's chunk length " + juce::String (headerLength) + " " + at (headerAt) +
                        " runs past the end of the file (" + juce::String ((juce::int64) size) + " bytes)"};
    if (headerLength < 6)
        throw Malformed{"a header of " + juce::String (headerLength) + " bytes " + at (headerAt) +
                        " (it has 6)"};
    const uint32_t format = file.bigEndian (2, "the header");
    const uint32_t tracks = file.bigEndian (2, "the header");
    const uint32_t division = file.bigEndian (2, "the header");
    file.skip (headerLength - 6, "the header");

    if (format > 2)
        throw Malformed{"format " + juce::String (format) + " (only 0, 1 and 2 exist)"};
    if (tracks == 0)
        throw Malformed{"no tracks"};
    if (format == 0 && tracks != 1)
        throw Malformed{"format 0 with " + juce::String (tracks) + " tracks (it has 1)"};
    if (division == 0)
        throw Malformed{"division 0 (no ticks per quarter note)"};
    if ((division & 0x8000) != 0 && (division & 0xff) == 0)
        throw Malformed{"an SMPTE division with 0 ticks per frame"};

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote ((int16_t) division); // also carries an SMPTE division as it stands
    size_t eventCount = 0;
    // Every chunk counts as one of the header's tracks; chunks of other kinds are skipped.
    for (uint32_t chunk = 0; chunk < tracks; ++chunk)
    {
        if (file.atEnd())
            throw Malformed{"truncated at byte " + juce::String ((juce::int64) size) + ": the header names " +
                            juce::String (tracks) + " tracks, the file holds " + juce::String (chunk)};
        const size_t chunkAt = file.position();
        const uint32_t type = file.bigEndian (4, "a chunk header");
        const uint32_t length = file.bigEndian (4, "a chunk header");
        if (length > file.remaining())
            throw Malformed{"chunk length " + juce::String (length) + " " + at (chunkAt) +
                            " runs past the end of the file (" + juce::String ((juce::int64) size) +
                            " bytes)"};
        if (type == chunkId ("MTrk"))
        {
            ByteReader in (data, file.position(), file.position() + length);
            TrackReader track{in, eventCount, {}};
            try
            {
                track.read();
            }
            catch (const Malformed& error)
            {
                throw Malformed{"track " + juce::String (midiFile.getNumTracks() + 1) + ": " + error.reason};
            }
            midiFile.addTrack (trackSequence (track.events));
        }
        file.skip (length, "a chunk");
    }
    if (midiFile.getNumTracks() == 0)
        throw Malformed{"no tracks (no MTrk chunk)"};
    if (!file.atEnd())
        throw Malformed{juce::String ((juce::int64) file.remaining()) + " bytes after the last track, " +
                        at (file.position())};

    midiFile.convertTimestampTicksToSeconds();
    juce::MidiMessageSequence phrase;
    for (int track = 0; track < midiFile.getNumTracks(); ++track)
        phrase.addSequence (*midiFile.getTrack (track), 0.0);
    phrase.sort();
    phrase.updateMatchedPairs();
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
    catch (const Malformed& error)
    {
        return {{}, error.reason};
    }
}
