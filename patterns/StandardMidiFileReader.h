#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace morvel
{
/** Why a Standard MIDI File cannot be read: the reason in one line, with the byte offset where it matters,
    and the kind of fault, for readers that tell their users more plainly. */
struct MidiFileFault
{
    enum class Kind
    {
        notMidi, ///< no MIDI file header where one belongs
        cutOff,  ///< the file or a chunk ends inside something
        damaged  ///< something is there that the format does not allow
    };
    Kind kind;
    juce::String reason;
};

/** Where readers of the format differ, each the caller's choice; the defaults are the format's own rules. */
struct MidiFileRules
{
    bool riffWrapper = false;        ///< an RMID file (the MIDI file inside a RIFF wrapper) is read
    bool everyChunkIsATrack = false; ///< chunks of any kind count against the header's track count, as the
                                     ///< framework's reader counts them (the format counts MTrk chunks)
    bool runningStatusAcrossMetaAndSysEx = false; ///< the format ends running status at both
    bool systemMessagesInTracks = false; ///< system common and real-time messages are read with their data
                                         ///< bytes (the format has none inside a track)
    size_t maxEvents = std::numeric_limits<size_t>::max(); ///< across all tracks
};

struct MidiFileHeader
{
    size_t offset = 0; ///< of "MThd" (past a RIFF wrapper's words)
    uint32_t format = 0;
    uint32_t trackCount = 0;
    uint32_t division = 0; ///< ticks per quarter note, or an SMPTE division with the top bit set
};

/** One event of a track. Pointers point into the file's bytes. */
struct MidiFileEvent
{
    enum class Type
    {
        message, ///< a channel message, or a system message where the rules allow them
        sysEx,   ///< F0 or F7 with its length-prefixed data
        meta     ///< FF, its type and its length-prefixed data
    };
    Type type = Type::message;
    uint64_t tick = 0;  ///< from the start of the track
    size_t offset = 0;  ///< in the file, of the event's first byte after its delta time
    uint8_t status = 0; ///< the message's status (given by running status where the file omits it),
                        ///< F0 or F7, or FF
    uint8_t metaType = 0;
    const uint8_t* data = nullptr; ///< a message's data bytes, or the data after a length
    size_t dataSize = 0;
    size_t storedSize = 0; ///< bytes from offset to the event's end, as stored

    bool isMeta (uint8_t wanted) const noexcept { return type == Type::meta && metaType == wanted; }
};

/** The events of one MTrk chunk, read on demand and bounded by the chunk. Throws MidiFileFault. */
class MidiTrackReader
{
public:
    MidiTrackReader (const uint8_t* fileData, size_t begin, size_t end, const MidiFileRules& rules,
                     size_t& eventCount);

    /** The next event; none past the chunk's end or the End of Track event, which is returned itself. */
    std::optional<MidiFileEvent> next();

private:
    MidiFileEvent lengthPrefixedEvent(); ///< meta or system exclusive
    MidiFileEvent message (size_t start);

    const uint8_t* file;
    size_t pos, end;
    const MidiFileRules& rules;
    size_t& eventCount;
    uint64_t tick = 0;
    uint8_t runningStatus = 0;
    bool ended = false;
};

/** Reads a Standard MIDI File from memory: its header at once, then its track chunks in turn. Every read
    is bounded by the file and by the chunk it is in; the data must outlive the reader. Throws
    MidiFileFault, naming the byte where it matters: truncated files, chunk lengths past the end, a header
    shorter than six bytes, fewer chunks than the header names, variable-length numbers longer than four
    bytes, running status without a status byte before it, a status byte inside a message. What the
    header says (format, track count, division) is the caller's to judge. */
class MidiFileReader
{
public:
    MidiFileReader (const uint8_t* data, size_t size, MidiFileRules rules = {});

    const MidiFileHeader& header() const noexcept { return head; }

    /** The next MTrk chunk (chunks of other kinds are skipped); none when the header's tracks are all read.
        The track reader refers to this reader, which must outlive it. */
    std::optional<MidiTrackReader> nextTrack();

    /** Where the chunks read so far end, and how much of the file follows. */
    size_t position() const noexcept { return pos; }
    size_t bytesLeft() const noexcept { return size - pos; }

private:
    const uint8_t* data;
    size_t size, pos = 0;
    MidiFileRules rules;
    MidiFileHeader head;
    uint32_t chunksCounted = 0;
    size_t eventCount = 0;
};
} // namespace morvel
