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
    Controller = 4,
    ChannelPressure = 5, ///< per-note expression mode only: a channel's pressure, value 0..1
    NoteExpression = 6,  ///< a per-note value by channel and key (number; -1 any), `expression` says which
    MpeSetup = 7         ///< per-note expression mode only: a registered parameter (number: 0 bend range,
                         ///< 6 zone) read whole on `channel`, value its semitones or member channels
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
    int8_t channel = 0;     ///< MIDI channel 0..15 (a generated note: its key's); -1 any (NoteExpression)
    uint8_t expression = 0; ///< NoteExpression: a NoteExpressionId
    int16_t sourceKey = -1; ///< a generated note: the held key it comes from
};
} // namespace morvel
