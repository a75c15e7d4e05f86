/*
 * Parses a Standard MIDI File held in memory into a header, tracks and events, throwing a
 * MidiFileFault at the first thing it cannot accept. Constructing the file reader parses the
 * header; nextTrack then steps over whole chunks and returns a track reader confined to one
 * chunk's body, whose next yields one event per call. Both read through Bounded, which checks the
 * bytes remaining before it moves the position. Track readers refer to the file reader's rules and
 * event counter, so the event limit covers all tracks together.
 */
#include "StandardMidiFileReader.h"

namespace morvel
{
namespace
{
using Kind = MidiFileFault::Kind;

juce::String at (size_t offset)
{
    return "at byte " + juce::String ((juce::int64) offset);
}

// Packs four letters in the order bigEndian reads them, so "MThd" becomes 0x4D546864 and can be
// compared with an id from the file. Going through uint8_t keeps a negative char from spreading
// its sign over the other bytes.
constexpr uint32_t chunkId (const char (&name)[5])
{
    return (uint32_t) (uint8_t) name[0] << 24 | (uint32_t) (uint8_t) name[1] << 16 |
           (uint32_t) (uint8_t) name[2] << 8 | (uint32_t) (uint8_t) name[3];
}

/** Reads within [pos, limit) of the file, moving pos; offsets stay those of the whole file, for the
    messages. */
struct Bounded
{
    const uint8_t* data;
    // A reference, so that reading through a short-lived Bounded moves the position of the reader
    // that made it.
    size_t& pos;
    size_t limit;

    // Relies on pos never passing limit; otherwise the subtraction would wrap to a huge size and
    // need would let the read through.
    size_t remaining() const noexcept { return limit - pos; }
    bool atEnd() const noexcept { return pos >= limit; }

    void need (size_t bytes, const char* inside, Kind kind = Kind::cutOff) const
    {
        if (remaining() < bytes)
            throw MidiFileFault{kind, "truncated at byte " + juce::String ((juce::int64) limit) +
                                          ", inside " + inside};
    }

    uint8_t byte (const char* inside)
    {
        need (1, inside);
        return data[pos++];
    }

    uint32_t bigEndian (int bytes, const char* inside, Kind kind = Kind::cutOff)
    {
        // All the bytes are checked before the first is taken, so a read that fails leaves pos
        // where it was.
        need ((size_t) bytes, inside, kind);
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | data[pos++];
        return value;
    }

    /** A variable-length number of at most four bytes (at most 0x0FFFFFFF), as the format allows. */
    uint32_t variableLength (const char* inside)
    {
        const size_t start = pos;
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
        {
            const uint8_t next = byte (inside);
            // Each byte adds seven bits, the highest group first, and its top bit says that
            // another follows: 0x81 0x48 gives 1 * 128 + 72 = 200.
            value = value << 7 | (uint32_t) (next & 0x7f);
            if ((next & 0x80) == 0)
                return value;
        }
        throw MidiFileFault{Kind::damaged, "a variable-length number longer than 4 bytes " + at (start)};
    }

    void skip (size_t bytes, const char* inside)
    {
        need (bytes, inside);
        pos += bytes;
    }
};

/** Data bytes after the status byte of a channel or system message read from a file. */
int dataBytesAfter (uint8_t status) noexcept
{
    // The mask puts 0xC0 to 0xDF in one group: 0xC5 and 0xD5 both give 0xC0, while 0x95 gives 0x80
    // and so two data bytes.
    if (status < 0xf0)
        return (status & 0xe0) == 0xc0 ? 1 : 2; // program change and channel pressure carry one
    if (status == 0xf1 || status == 0xf3)
        return 1;
    return status == 0xf2 ? 2 : 0;
}
} // namespace

//==============================================================================
MidiTrackReader::MidiTrackReader (const uint8_t* fileData, size_t begin, size_t chunkEnd,
                                  const MidiFileRules& readingRules, size_t& eventsSoFar)
    : file (fileData), pos (begin), end (chunkEnd), rules (readingRules), eventCount (eventsSoFar)
{
}

std::optional<MidiFileEvent> MidiTrackReader::next()
{
    Bounded in{file, pos, end};
    if (ended || in.atEnd())
        return std::nullopt; // anything after End of Track in the chunk is not part of the track
    tick += in.variableLength ("a delta time");
    // Besides naming the fault, this guards the direct read of file[pos] below, which has no check
    // of its own.
    if (in.atEnd())
        throw MidiFileFault{Kind::cutOff, "truncated at byte " + juce::String ((juce::int64) pos) +
                                              ": a delta time without its event"};
    if (++eventCount > rules.maxEvents)
        throw MidiFileFault{Kind::damaged,
                            "more than " + juce::String ((juce::int64) rules.maxEvents) + " events"};

    const size_t start = pos;
    const uint8_t first = file[pos];
    auto event = first == 0xff || first == 0xf0 || first == 0xf7 ? lengthPrefixedEvent() : message (start);
    event.tick = tick;
    event.offset = start;
    // The delta time is not counted. A note-on with its own status byte takes 3 bytes here, and
    // one under running status takes 2.
    event.storedSize = pos - start;
    return event;
}

MidiFileEvent MidiTrackReader::lengthPrefixedEvent()
{
    Bounded in{file, pos, end};
    MidiFileEvent event;
    // Looks at the status byte without taking it, because the wording for a fault has to be
    // settled before the first checked read.
    event.type = file[pos] == 0xff ? MidiFileEvent::Type::meta : MidiFileEvent::Type::sysEx;
    const bool meta = event.type == MidiFileEvent::Type::meta;
    const char* inside = meta ? "a meta event" : "a system exclusive event";
    event.status = in.byte (inside);
    if (meta)
        event.metaType = in.byte (inside);
    event.dataSize = in.variableLength (inside);
    event.data = file + pos;
    // Throws when the stated length runs past the chunk, so an event is returned only if all its
    // data lies inside.
    in.skip (event.dataSize, inside);
    // Zero stands for no running status, as a real status byte is at least 0x80. A data byte where
    // the next event should start is then refused.
    if (!rules.runningStatusAcrossMetaAndSysEx)
        runningStatus = 0;
    ended = meta && event.metaType == 0x2f;
    return event;
}

MidiFileEvent MidiTrackReader::message (size_t start)
{
    Bounded in{file, pos, end};
    MidiFileEvent event;
    uint8_t status = file[pos];
    // Below 0x80 the byte is already data, so pos stays on it and the loop below reads it as the
    // first data byte. After 90 3C 64, the bytes 3E 64 form a second message with status 0x90.
    if (status < 0x80)
    {
        if (runningStatus == 0)
            throw MidiFileFault{Kind::damaged,
                                "running status without a status byte before it " + at (start)};
        status = runningStatus;
    }
    else
    {
        // F0, F7 and FF never get here, since next sends them to lengthPrefixedEvent; this
        // concerns the other system messages.
        if (status >= 0xf0 && !rules.systemMessagesInTracks)
            throw MidiFileFault{
                Kind::damaged, "system message " + juce::String::toHexString (status).toUpperCase() + "h " +
                                   at (start) + " (a track holds channel, system exclusive and meta events)"};
        ++pos;
        if (status < 0xf0)
            runningStatus = status; // system messages leave running status as it was
    }

    event.status = status;
    event.data = file + pos;
    event.dataSize = (size_t) dataBytesAfter (status);
    // The bytes are read only to check them and to move pos past them; the caller gets them
    // through event.data.
    for (size_t i = 0; i < event.dataSize; ++i)
    {
        const size_t offset = pos;
        const uint8_t value = in.byte ("a MIDI message");
        if (value >= 0x80)
            throw MidiFileFault{Kind::damaged, "status byte " +
                                                   juce::String::toHexString (value).toUpperCase() +
                                                   "h inside the MIDI message that starts " + at (start) +
                                                   " (" + at (offset) + ")"};
    }
    return event;
}

//==============================================================================
MidiFileReader::MidiFileReader (const uint8_t* fileData, size_t fileSize, MidiFileRules readingRules)
    : data (fileData), size (fileSize), rules (readingRules)
{
    Bounded file{data, pos, size};
    // Fewer than four bytes cannot say that they are a MIDI file.
    uint32_t id = file.bigEndian (4, "the header", Kind::notMidi);
    if (id == chunkId ("RIFF") && rules.riffWrapper)
    {
        // An RMID file: the MIDI file sits a few words into the RIFF wrapper.
        for (int word = 0; word < 8 && id != chunkId ("MThd"); ++word)
            id = file.bigEndian (4, "the RIFF wrapper");
        if (id != chunkId ("MThd"))
            throw MidiFileFault{Kind::notMidi, "a RIFF file without an MThd header"};
    }
    else if (id != chunkId ("MThd"))
        throw MidiFileFault{Kind::notMidi, "does not start with MThd"};

    // The four bytes of the id have been read, so this steps back to where it starts: 0 in a plain
    // file, 20 when five words come before it.
    head.offset = pos - 4;
    const uint32_t headerLength = file.bigEndian (4, "the header");
    // Comparing with what remains, not adding the length to a position, leaves no sum that could
    // overflow.
    if (headerLength > file.remaining())
        throw MidiFileFault{Kind::cutOff, "the header's chunk length " + juce::String (headerLength) + " " +
                                              at (head.offset) + " runs past the end of the file (" +
                                              juce::String ((juce::int64) size) + " bytes)"};
    if (headerLength < 6)
        // A file that ends before a whole header would is cut off as well as damaged.
        throw MidiFileFault{file.remaining() < 6 ? Kind::cutOff : Kind::damaged,
                            "a header of " + juce::String (headerLength) + " bytes " + at (head.offset) +
                                " (it has 6)"};
    head.format = file.bigEndian (2, "the header");
    head.trackCount = file.bigEndian (2, "the header");
    head.division = file.bigEndian (2, "the header");
    // A header may be longer than the six bytes used here, and the rest is passed over. The check
    // above keeps the subtraction from wrapping.
    file.skip (headerLength - 6, "the header");
}

std::optional<MidiTrackReader> MidiFileReader::nextTrack()
{
    Bounded file{data, pos, size};
    while (chunksCounted < head.trackCount)
    {
        if (file.atEnd())
            throw MidiFileFault{Kind::cutOff, "truncated at byte " + juce::String ((juce::int64) size) +
                                                  ": the header names " + juce::String (head.trackCount) +
                                                  " tracks, the file holds " + juce::String (chunksCounted)};
        const size_t chunkAt = pos;
        const uint32_t type = file.bigEndian (4, "a chunk header");
        const uint32_t length = file.bigEndian (4, "a chunk header");
        if (length > file.remaining())
            throw MidiFileFault{Kind::cutOff, "chunk length " + juce::String (length) + " " + at (chunkAt) +
                                                  " runs past the end of the file (" +
                                                  juce::String ((juce::int64) size) + " bytes)"};
        const size_t body = pos;
        // Moves on to the next chunk before this one's events are read. The track reader has its
        // own position, so the caller may leave a track half read and still ask for the next.
        file.skip (length, "a chunk");
        const bool isTrack = type == chunkId ("MTrk");
        // Decides when the loop stops. With a track count of 2 and the chunks MTrk, other, MTrk,
        // counting only MTrk returns both tracks, while counting every chunk stops after the
        // second and returns one.
        if (isTrack || rules.everyChunkIsATrack)
            ++chunksCounted;
        if (isTrack)
            return MidiTrackReader (data, body, body + length, rules, eventCount);
    }
    return std::nullopt;
}
} // namespace morvel
