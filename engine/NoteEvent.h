#pragma once

#include <cstdint>

namespace morvel
{
/** Kind of a timed engine event. */
enum class NoteEventKind : int32_t
{
    NoteOn = 0,
    NoteOff = 1,
    AllNotesOff = 2,
    PitchBend = 3,
    Controller = 4
};

/** The engine's one event currency: MIDI translated into a timed record, or a generated arpeggiator note. */
struct NoteEvent
{
    int32_t sampleOffset = 0; ///< position in the block, 0..numSamples-1
    NoteEventKind kind = NoteEventKind::NoteOn;
    int32_t number = 0;     ///< note or controller number; 0 otherwise
    float value = 0.0f;     ///< velocity 0..1, bend -1..+1, controller 0..1
    bool accent = false;    ///< sequencer step accent
    bool slide = false;     ///< glide from the previous sequencer note instead of a new start
    bool generated = false; ///< made by the arpeggiator or sequencer
};
} // namespace morvel
