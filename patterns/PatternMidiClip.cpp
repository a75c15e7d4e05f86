/*
 * Turns a 16-step pattern into a one-track MIDI clip and reads a pattern back from MIDI data.
 * Writing works out the notes as the arpeggiator would play them, sorts their on and off events,
 * and can add the pattern's own text with a fingerprint of those notes. Reading parses all tracks,
 * then prefers such a text if its fingerprint still matches the notes beside it; otherwise it
 * rebuilds the steps from the first track that has notes. Both directions share the step length,
 * tick resolution and fingerprint, so a change to one side must suit the other.
 */
#include "PatternMidiClip.h"

#include "StandardMidiFileReader.h"

#include "../engine/sequencer/Arpeggiator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace morvel
{
namespace
{
/** The sequencer-specific meta event: the non-commercial manufacturer ID, then our tag. */
constexpr uint8_t privateManufacturerId = 0x7d;
constexpr const char* patternTextTag = "morvel one pattern v1 ";
constexpr const char* trackName = "morvel one pattern";
constexpr int steps = 16;

struct ClipNote
{
    int64_t start = 0;
    int64_t end = 0;
    int pitch = 0;
    int velocity = 0;
};

// Length of one step in clip ticks. A rate outside 0 to 5 acts as the nearest valid one, which
// keeps the table index in range.
double stepTicks (int rate)
{
    return kArpRateBeats[std::clamp (rate, 0, 5)] * patternClipTicksPerBeat;
}

bool gated (const PatternBytes& p, int k)
{
    return (p.stepFlags[(size_t) k] & StepFlag::Gate) != 0;
}

bool slides (const PatternBytes& p, int k)
{
    return (p.stepFlags[(size_t) k] & StepFlag::Slide) != 0;
}

/** The notes the arpeggiator plays for the pattern over one cycle, holding the root key. */
std::vector<ClipNote> performedNotes (const PatternBytes& pattern, const PatternClipSettings& settings)
{
    const double h = stepTicks (settings.rate);
    // Swing delays every second step (odd k) by up to 0.45 of a step: with 240-tick steps and
    // swing 0.5 the shift is 54, so step 1 starts at 294 instead of 240.
    const double swingShift = (double) std::clamp (settings.swing, 0.0f, 1.0f) * 0.45 * h;
    const double g = std::max (0.02, std::min (1.0, (double) settings.gate));
    const auto clipEnd = (int64_t) std::llround (steps * h);
    const auto stepStart = [&] (int k)
    { return (int64_t) std::llround (k * h + (k % 2 == 1 ? swingShift : 0.0)); };
    const auto pitchOf = [&] (int k)
    { return std::clamp (settings.rootNote + pattern.stepSemis[(size_t) k], 0, 127); };

    std::vector<ClipNote> notes;
    // Each pass builds at most one note. Step k gives its start and velocity, so an accent on a
    // step merged into it has no effect. last moves on through same-pitch slides, and k then jumps
    // to it so that merged steps start no note of their own.
    for (int k = 0; k < steps; ++k)
    {
        if (!gated (pattern, k))
            continue;
        ClipNote note{stepStart (k), 0, pitchOf (k),
                      (pattern.stepFlags[(size_t) k] & StepFlag::Accent) != 0 ? 127 : 100};
        int last = k;
        for (;;)
        {
            const int next = last + 1;
            if (slides (pattern, last))
            {
                if (next == steps)
                    note.end = clipEnd;
                else if (!gated (pattern, next))
                    note.end = stepStart (next); // the rest ends the held note
                else if (pitchOf (next) == note.pitch)
                {
                    last = next; // a slide into the same pitch is one note held on
                    continue;
                }
                else
                    note.end = stepStart (next) + slideOverlapTicks;
            }
            else
            {
                // The arpeggiator's gate: at most 0.001 beats short of a whole step; a swung note that
                // would reach past the next note is ended by it.
                const double length = std::min (h - 0.001 * patternClipTicksPerBeat, h * g);
                // Counted from the last merged step, so a held note runs through its earlier steps
                // in full and the gate shortens just the final one.
                note.end = (int64_t) std::floor ((double) stepStart (last) + length);
                if (next < steps && gated (pattern, next))
                    note.end = std::min (note.end, stepStart (next));
                // A swung last step starts late, so its gate could otherwise run past the end of
                // the clip.
                note.end = std::min (note.end, clipEnd);
            }
            break;
        }
        // At least one tick long: note-offs sort before note-ons at the same tick, so a
        // zero-length note would be switched off before it starts.
        note.end = std::max (note.end, note.start + 1);
        notes.push_back (note);
        k = last;
    }
    return notes;
}

// Hashes start, end, pitch and velocity of each note. Sorting a copy first makes the result
// independent of the order the notes come in. Changing what is hashed, or how, would make the text
// in clips already written stop matching.
uint32_t fingerprint (std::vector<ClipNote> notes)
{
    std::sort (notes.begin(), notes.end(),
               [] (const ClipNote& a, const ClipNote& b) {
                   return std::tie (a.start, a.pitch, a.end, a.velocity) <
                          std::tie (b.start, b.pitch, b.end, b.velocity);
               });
    uint32_t hash = 2166136261u;
    const auto add = [&hash] (int64_t value)
    {
        for (int i = 0; i < 8; ++i)
            hash = (hash ^ (uint8_t) ((uint64_t) value >> (8 * i))) * 16777619u;
    };
    for (const auto& note : notes)
    {
        add (note.start);
        add (note.end);
        add (note.pitch);
        add (note.velocity);
    }
    return hash;
}

//==============================================================================
struct ByteWriter
{
    juce::MemoryOutputStream out;

    void byte (int b) { out.writeByte ((char) (uint8_t) b); }
    void bigEndian (uint32_t value, int bytes)
    {
        for (int i = bytes - 1; i >= 0; --i)
            byte ((int) ((value >> (8 * i)) & 0xff));
    }
    // Seven bits per byte, highest group first, with the top bit set on all but the last: 200
    // splits into 72 and 1 and is written as 0x81 0x48. The do loop makes 0 still write one byte,
    // and five groups are enough for 32 bits.
    void variableLength (uint32_t value)
    {
        std::array<uint8_t, 5> groups{};
        int count = 0;
        do
        {
            groups[(size_t) count++] = (uint8_t) (value & 0x7f);
            value >>= 7;
        } while (value != 0);
        while (count-- > 0)
            byte (groups[(size_t) count] | (count > 0 ? 0x80 : 0));
    }
    void meta (int type, const void* data, size_t size)
    {
        byte (0xff);
        byte (type);
        variableLength ((uint32_t) size);
        out.write (data, size);
    }
};

struct TimedEvent
{
    int64_t tick;
    int order; ///< note-offs before note-ons at the same tick, so a repeated pitch is not cut
    std::array<uint8_t, 3> bytes;
};
} // namespace

juce::MemoryBlock writePatternClip (const PatternBytes& pattern, const PatternClipSettings& settings,
                                    bool withPatternText)
{
    const auto notes = performedNotes (pattern, settings);
    std::vector<TimedEvent> events;
    for (const auto& note : notes)
    {
        events.push_back ({note.start, 1, {0x90, (uint8_t) note.pitch, (uint8_t) note.velocity}});
        events.push_back ({note.end, 0, {0x80, (uint8_t) note.pitch, 0}});
    }
    std::stable_sort (events.begin(), events.end(),
                      [] (const TimedEvent& a, const TimedEvent& b)
                      { return std::tie (a.tick, a.order) < std::tie (b.tick, b.order); });

    ByteWriter track;
    track.variableLength (0);
    track.meta (0x03, trackName, std::strlen (trackName));
    // A tempo that is not finite or not above zero falls back to 120, which also keeps the
    // division below valid.
    const double bpm = std::isfinite (settings.bpm) && settings.bpm > 0.0 ? settings.bpm : 120.0;
    // The tempo is stored in three bytes, hence the upper bound: 128 bpm gives 468750 microseconds
    // per beat.
    const auto microsPerBeat = (uint32_t) std::clamp (std::llround (60.0e6 / bpm), 1LL, 0xffffffLL);
    const uint8_t tempo[] = {(uint8_t) (microsPerBeat >> 16), (uint8_t) (microsPerBeat >> 8),
                             (uint8_t) microsPerBeat};
    track.variableLength (0);
    track.meta (0x51, tempo, sizeof (tempo));
    // The denominator is stored as a power of two, so 4 and 2 mean 4/4; readTrack undoes it with a
    // shift.
    const uint8_t fourFour[] = {4, 2, 24, 8};
    track.variableLength (0);
    track.meta (0x58, fourFour, sizeof (fourFour));
    if (withPatternText)
    {
        AcidPattern live;
        live.store (pattern);
        // Padded to eight digits because patternFromPrivateEvent cuts the text at fixed positions.
        const auto text = juce::String::toHexString ((juce::int64) fingerprint (notes)).paddedLeft ('0', 8) +
                          " " + juce::String (patternToString (live));
        juce::MemoryOutputStream payload;
        payload.writeByte ((char) privateManufacturerId);
        payload.writeString (juce::String (patternTextTag) + text);
        track.variableLength (0);
        // writeString adds a terminating zero, which is not part of the payload.
        track.meta (0x7f, payload.getData(), payload.getDataSize() - 1);
    }

    int64_t now = 0;
    for (const auto& event : events)
    {
        track.variableLength ((uint32_t) (event.tick - now));
        now = event.tick;
        track.out.write (event.bytes.data(), 3);
    }
    // Ending at the full 16 steps keeps trailing rests in the clip's length; the max prevents a
    // negative delta if a slide's overlap reaches past that point.
    const auto clipEnd = std::max (now, (int64_t) std::llround (steps * stepTicks (settings.rate)));
    track.variableLength ((uint32_t) (clipEnd - now));
    track.meta (0x2f, nullptr, 0);

    ByteWriter file;
    file.out.write ("MThd", 4);
    file.bigEndian (6, 4);
    file.bigEndian (0, 2); // one track holding everything
    file.bigEndian (1, 2);
    file.bigEndian ((uint32_t) patternClipTicksPerBeat, 2);
    file.out.write ("MTrk", 4);
    file.bigEndian ((uint32_t) track.out.getDataSize(), 4);
    file.out.write (track.out.getData(), track.out.getDataSize());
    return file.out.getMemoryBlock();
}

//==============================================================================
namespace
{
struct ReadNote
{
    double start = 0; ///< in ticks of patternClipTicksPerBeat
    double end = 0;
    int pitch = 0;
    int velocity = 0;
};

struct ReadTrack
{
    std::vector<ReadNote> notes;
    std::vector<juce::MemoryBlock> privateEvents;
    std::optional<double> barTicks; ///< from a time signature at the start
};

// Thrown by readTracks and turned into the reading's message by readPatternClip, so it does not
// leave that function.
struct Refusal
{
    juce::String message;
};

const juce::String cutOff = "the MIDI file is cut off";
const juce::String damaged = "the MIDI file is damaged";

juce::String refusalFor (const MidiFileFault& fault)
{
    switch (fault.kind)
    {
    case MidiFileFault::Kind::notMidi:
        return "not a MIDI file";
    case MidiFileFault::Kind::cutOff:
        return cutOff;
    case MidiFileFault::Kind::damaged:
        break;
    }
    return damaged;
}

void closeOldest (ReadTrack& track, std::vector<size_t>& sounding, double now)
{
    track.notes[sounding.front()].end = now;
    sounding.erase (sounding.begin());
}

/** The track's notes (ticks scaled to patternClipTicksPerBeat), private events and time signature. */
ReadTrack readTrack (MidiTrackReader& in, double scale)
{
    ReadTrack track;
    // Indices rather than pointers, because track.notes may move its elements as it grows.
    std::array<std::vector<size_t>, 128> open; // indices of sounding notes per pitch, oldest first
    uint64_t tick = 0;
    while (const auto event = in.next())
    {
        tick = event->tick;
        const double now = (double) tick * scale;
        if (event->type == MidiFileEvent::Type::meta)
        {
            const auto* data = event->data;
            if (event->metaType == 0x7f)
                track.privateEvents.emplace_back (data, event->dataSize);
            // A bar in ticks: 6/8 arrives as 6 and 3, so 6 x 4 / 8 = 3 beats. Signatures later in
            // the track are ignored.
            if (event->metaType == 0x58 && event->dataSize >= 2 && tick == 0 && data[0] > 0 && data[1] <= 6)
                track.barTicks = data[0] * 4.0 * patternClipTicksPerBeat / (double) (1 << data[1]);
        }
        else if (event->type == MidiFileEvent::Type::message && event->status < 0xf0)
        {
            // Dropping the low four bits ignores the channel, so notes of one pitch on different
            // channels share one list.
            const int kind = event->status & 0xf0;
            const int first = event->data[0];
            const int second = event->dataSize > 1 ? event->data[1] : 0;
            // A note-on with velocity 0 counts as a note-off, as is usual in MIDI files, and falls
            // to the branch below.
            if (kind == 0x90 && second > 0)
            {
                if (!open[(size_t) first].empty())
                    closeOldest (track, open[(size_t) first], now); // a repeated note-on ends the first
                open[(size_t) first].push_back (track.notes.size());
                track.notes.push_back ({now, now, first, second});
            }
            else if ((kind == 0x80 || kind == 0x90) && !open[(size_t) first].empty())
                closeOldest (track, open[(size_t) first], now);
        }
    }
    // Notes never ended last to the end of the track.
    const double last = (double) tick * scale;
    for (auto& sounding : open)
        while (!sounding.empty())
            closeOldest (track, sounding, last);
    return track;
}

std::vector<ReadTrack> readTracks (const uint8_t* data, size_t size)
{
    MidiFileReader file (data, size);
    const auto division = file.header().division;
    if ((division & 0x8000) != 0)
        throw Refusal{"the MIDI file counts time in frames, not beats"};
    if (division == 0)
        throw Refusal{damaged};

    std::vector<ReadTrack> tracks;
    while (auto track = file.nextTrack())
        tracks.push_back (readTrack (*track, patternClipTicksPerBeat / (double) division));
    return tracks;
}

std::vector<ClipNote> asClipNotes (const std::vector<ReadNote>& notes)
{
    std::vector<ClipNote> exact;
    for (const auto& note : notes)
        exact.push_back ({(int64_t) std::llround (std::min (note.start, 1.0e15)),
                          (int64_t) std::llround (std::min (note.end, 1.0e15)), note.pitch, note.velocity});
    return exact;
}

/** Our own pattern text, when the event carries it and the notes are still the ones written with it. */
std::optional<PatternBytes> patternFromPrivateEvent (const juce::MemoryBlock& event,
                                                     const std::vector<ReadNote>& notes)
{
    const auto tagLength = std::strlen (patternTextTag);
    const auto* bytes = static_cast<const char*> (event.getData());
    // The size test comes first and covers ID, tag, eight digits and the space, so the reads of
    // bytes[0], rest[8] and substr (9) stay in range.
    if (event.getSize() < 1 + tagLength + 9 || (uint8_t) bytes[0] != privateManufacturerId ||
        std::memcmp (bytes + 1, patternTextTag, tagLength) != 0)
        return std::nullopt;
    const std::string rest (bytes + 1 + tagLength, event.getSize() - 1 - tagLength);
    const juce::String written (rest.substr (0, 8));
    // Notes edited since the clip was written normally give another fingerprint; the text is then
    // out of date and the caller falls back on the notes.
    if (rest[8] != ' ' || !written.containsOnly ("0123456789abcdef") ||
        (uint32_t) written.getHexValue32() != fingerprint (asClipNotes (notes)))
        return std::nullopt;
    AcidPattern parsed;
    if (!patternFromString (parsed, rest.substr (9)))
        return std::nullopt;
    return parsed.load();
}

std::optional<PatternBytes> patternFromNotes (const std::vector<ReadNote>& notes, double barTicks, int rate,
                                              std::optional<int> rootNote)
{
    const double h = stepTicks (rate);
    // The note of each step: the first to start there (the lowest of notes starting together).
    std::array<const ReadNote*, steps> atStep{};
    for (const auto& note : notes)
    {
        // From 15.5 steps on, rounding would give index 16, past the end of atStep.
        if (note.start / h >= steps - 0.5)
            continue;
        // The nearest step, which undoes swing: the latest swung start of step 1, at 1.45 steps,
        // still rounds to 1.
        const auto k = (size_t) std::llround (note.start / h);
        auto*& chosen = atStep[k];
        if (chosen == nullptr || note.start < chosen->start ||
            (note.start == chosen->start && note.pitch < chosen->pitch))
            chosen = &note;
    }
    if (std::all_of (atStep.begin(), atStep.end(), [] (const ReadNote* note) { return note == nullptr; }))
        return std::nullopt;

    // 128 is above every MIDI pitch, so it marks that no root has been found yet.
    int root = 128;
    if (rootNote)
        root = std::clamp (*rootNote, 0, 127);
    else
    {
        for (size_t k = 0; k < (size_t) steps; ++k)
            if (atStep[k] != nullptr && (double) k * h < barTicks)
                root = std::min (root, atStep[k]->pitch);
        if (root == 128) // nothing in the first bar: the lowest note of all
            for (const auto* note : atStep)
                if (note != nullptr)
                    root = std::min (root, note->pitch);
    }

    PatternBytes pattern;
    for (int k = 0; k < steps; ++k)
    {
        const auto* note = atStep[(size_t) k];
        if (note == nullptr)
            continue;
        // Offsets beyond two octaves are cut to the limit: a note 30 semitones above the root is
        // stored as 24.
        const auto offset = (int8_t) std::clamp (note->pitch - root, -24, 24);
        // 110 lies between the velocities 100 and 127 that performedNotes writes, so its accents
        // are recognised again here.
        pattern.stepFlags[(size_t) k] =
            (uint8_t) (StepFlag::Gate | (note->velocity >= 110 ? StepFlag::Accent : 0));
        pattern.stepSemis[(size_t) k] = offset;
        // Held past the start of following steps where nothing starts: a tie into each of them.
        int last = k;
        // A note from step 2 to 4.5 with nothing starting on 3 and 4 sets Slide on 2 and 3 and
        // leaves 4 as a plain gate; performedNotes merges the three into one held note again.
        while (last + 1 < steps && atStep[(size_t) last + 1] == nullptr && note->end > (last + 1) * h)
        {
            pattern.stepFlags[(size_t) last] |= StepFlag::Slide;
            ++last;
            pattern.stepFlags[(size_t) last] = StepFlag::Gate;
            pattern.stepSemis[(size_t) last] = offset;
        }
        // Overlapping the start of the next note, as performedNotes writes a slide, sets Slide;
        // ending exactly where it starts does not.
        if (last + 1 < steps && atStep[(size_t) last + 1] != nullptr &&
            note->end > atStep[(size_t) last + 1]->start)
            pattern.stepFlags[(size_t) last] |= StepFlag::Slide;
        k = last;
    }
    return pattern;
}
} // namespace

PatternClipReading readPatternClip (const void* data, size_t size, int rate, std::optional<int> rootNote)
{
    try
    {
        const auto tracks = readTracks (static_cast<const uint8_t*> (data), size);
        // 4/4 unless a track says otherwise. All tracks are searched, since the time signature may
        // sit in a track without notes.
        double barTicks = 4.0 * patternClipTicksPerBeat;
        for (const auto& track : tracks)
            if (track.barTicks)
            {
                barTicks = *track.barTicks;
                break;
            }

        // Every track's text is tried before any notes are used. The text holds the pattern
        // itself, so rate and rootNote play no part here.
        for (const auto& track : tracks)
            for (const auto& event : track.privateEvents)
                if (auto pattern = patternFromPrivateEvent (event, track.notes))
                    return {pattern, {}};

        // Only the first track with notes is used; if they all start too late for the 16 steps,
        // later tracks are not tried.
        for (const auto& track : tracks)
            if (!track.notes.empty())
            {
                if (auto pattern = patternFromNotes (track.notes, barTicks, rate, rootNote))
                    return {pattern, {}};
                return {std::nullopt, "the MIDI file holds no notes in the pattern's 16 steps"};
            }
        return {std::nullopt, "the MIDI file holds no notes"};
    }
    catch (const Refusal& refusal)
    {
        return {std::nullopt, refusal.message};
    }
    catch (const MidiFileFault& fault)
    {
        return {std::nullopt, refusalFor (fault)};
    }
}
} // namespace morvel
