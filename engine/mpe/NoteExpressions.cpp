/*
 * Turns MPE channel messages and by-note values into each voice's gain, cutoff offset, pitch ratio
 * and pan. dispatch stores incoming values in zone, channel and key tables and passes them to
 * voices still held; startVoice seeds a new voice from those tables. prepareSubBlock then combines
 * a voice's inputs through targetsOf and moves gain and cutoff towards the result. readRpn turns
 * controller sequences into setup events, which take effect once they are given to dispatch.
 */
#include "NoteExpressions.h"

#include <algorithm>
#include <cmath>

namespace morvel
{
namespace
{
/** CC 74 at 64 is no change; 0 is -1, 127 just under +1. */
float timbreOf (float controllerValue) noexcept
{
    // Rounding recovers the whole controller number, so 64 gives exactly 0 and leaves the cutoff
    // untouched; 127 gives 63 / 64.
    return (std::round (controllerValue * 127.0f) - 64.0f) / 64.0f;
}

// A voice that is merely fading out keeps its last values, so the next note on the same channel
// does not bend the old tail.
bool follows (const Voice& voice) noexcept
{
    return voice.active && (voice.keyDown || voice.sustained);
}

/** A value by note limited to what its kind means; false for a value that is not a number. */
bool setByNote (NoteExpressionValues& values, uint8_t id, float value) noexcept
{
    // Rejected before the clamp, which would let a NaN through.
    if (!std::isfinite (value))
        return false;
    switch ((NoteExpressionId) id)
    {
    case NoteExpressionId::tuning:
        values.tuning = std::clamp (value, -120.0f, 120.0f);
        return true;
    case NoteExpressionId::volume:
        values.volume = std::clamp (value, 0.0f, 4.0f);
        return true;
    case NoteExpressionId::pan:
        values.pan = std::clamp (value, 0.0f, 1.0f);
        return true;
    case NoteExpressionId::brightness:
        values.brightness = std::clamp (value, 0.0f, 1.0f);
        return true;
    case NoteExpressionId::pressure:
        values.pressure = std::clamp (value, 0.0f, 1.0f);
        return true;
    }
    return false;
}

/** Moves value toward target by step, landing on it once the rest is too small to hear. */
float approach (float value, float target, float step, float closeEnough) noexcept
{
    const float moved = value + (target - value) * step;
    // Landing on the target matters because prepareSubBlock tests for exactly 1 and 0 to decide
    // whether a voice is at rest; a value that only came close would keep it active.
    return std::abs (target - moved) < closeEnough ? target : moved;
}
} // namespace

// One slot for each of 128 keys on 16 channels, allocated up front so that events do not have to.
NoteExpressions::NoteExpressions() : keyValues (16 * 128)
{
    startZones();
}

// Goes back to the default layout and the settings' bend ranges, dropping whatever setup messages
// had changed.
void NoteExpressions::startZones() noexcept
{
    layout = {};
    for (auto& zone : zones)
    {
        zone.memberRange = current.memberBendRange;
        zone.masterRange = current.masterBendRange;
    }
    publishRange();
}

void NoteExpressions::publishRange() noexcept
{
    // The lower zone's range is shown while that zone has members, otherwise the upper zone's.
    const auto zone = layout.lowerMembers > 0 ? MpeZone::lower : MpeZone::upper;
    shownMemberBendRange.store (zones[(size_t) zone].memberRange, std::memory_order_relaxed);
}

void NoteExpressions::setSettings (const MpeSettings& settings) noexcept
{
    const MpeSettings limited = settings.limited();
    // Restarting the zones for unchanged settings would throw away a layout or bend range received
    // by message. Comparing after limiting also matters: a NaN never equals itself, so raw
    // settings holding one would always look new.
    if (limited == current)
        return;
    current = limited;
    startZones();
}

// Returns the played values to rest but keeps the zone layout, the bend ranges and the values
// stored by key.
void NoteExpressions::reset() noexcept
{
    channels = {};
    for (auto& zone : zones)
        zone.masterBend = zone.masterPressure = zone.masterTimbre = 0.0f;
    rpnReaders = {};
}

// Fills in kind, number and value of setup, and only when it returns true; the channel is left to
// the caller.
bool NoteExpressions::readRpn (int channel, int controller, int value, NoteEvent& setup) noexcept
{
    const auto read = rpnReaders[(size_t) (channel & 15)].controller (controller, value);
    if (read.parameter == 0)
    {
        setup.kind = NoteEventKind::MpeSetup;
        setup.number = 0;
        // The coarse part is semitones and the fine part cents, capped at 99: 48 and 50 make 48.5.
        // Data entry 6 already yields an event with no cents, and a following 38 yields a second
        // one with them.
        setup.value = (float) read.msb + (float) std::min (read.lsb, 99) / 100.0f;
        return true;
    }
    // A non-zero fine part is ignored, since the member count is in the coarse part alone.
    if (read.parameter == 6 && read.lsb == 0)
    {
        setup.kind = NoteEventKind::MpeSetup;
        setup.number = 6;
        setup.value = (float) read.msb;
        return true;
    }
    return false;
}

// Clears what an earlier note left on this key. Until a by-note value has arrived there is nothing
// to clear.
void NoteExpressions::newKey (int channel, int key) noexcept
{
    if (anyByNote)
        byKey (channel, key) = {};
}

bool NoteExpressions::dispatch (const NoteEvent& event, Voice* voices, int numVoices) noexcept
{
    if (event.kind == NoteEventKind::NoteExpression)
    {
        NoteExpressionValues probe;
        // Tried on a scratch copy first, so an unknown kind or a non-finite value is consumed
        // without touching a table or a voice.
        if (!setByNote (probe, event.expression, event.value))
            return true;
        anyByNote = true;
        // A negative channel or key means all of them, so an event with both negative writes all
        // 2048 slots.
        const bool anyChannel = event.channel < 0, anyKey = event.number < 0;
        for (int c = anyChannel ? 0 : event.channel; c <= (anyChannel ? 15 : event.channel); ++c)
            for (int k = anyKey ? 0 : event.number; k <= (anyKey ? 127 : event.number); ++k)
                setByNote (byKey (c, k), event.expression, event.value);
        for (int i = 0; i < numVoices; ++i)
        {
            auto& voice = voices[i];
            // Matched on the key the voice takes its expression from, which for a generated note
            // can differ from the note it plays.
            if (follows (voice) && (event.channel < 0 || event.channel == voice.channel) &&
                (event.number < 0 || event.number == voice.expressionKey))
                setByNote (voice.expression.byNote, event.expression, event.value);
        }
        return true;
    }
    // By-note values are handled above this test and so work with the mode off; everything below
    // needs it on.
    if (!current.enabled)
        return false;

    const int channel = event.channel & 15;
    const auto role = layout.roleOf (channel);
    auto& zone = zones[(size_t) role.zone];
    if (event.kind == NoteEventKind::MpeSetup)
    {
        if (event.number == 6)
        {
            layout.configure (channel, (int) event.value);
            // A zone's configuration brings its bend ranges back to the settings'.
            const auto configured = channel == MpeZoneLayout::lowerMaster ? MpeZone::lower : MpeZone::upper;
            if (channel == MpeZoneLayout::lowerMaster || channel == MpeZoneLayout::upperMaster)
            {
                // Only the zone being configured gets its ranges reset, even when configure
                // shrinks the other one.
                zones[(size_t) configured].memberRange = current.memberBendRange;
                zones[(size_t) configured].masterRange = current.masterBendRange;
            }
        }
        else if (role.zone != MpeZone::none)
        {
            // A range sent on any one member channel applies to all members of its zone; sent on
            // the master channel it sets only the master's range.
            const float range = std::clamp (event.value, 0.0f, MpeSettings::maxBendRange);
            (role.master ? zone.masterRange : zone.memberRange) = range;
        }
        publishRange();
        return true;
    }

    const bool bend = event.kind == NoteEventKind::PitchBend;
    const bool pressure = event.kind == NoteEventKind::ChannelPressure;
    const bool timbre = event.kind == NoteEventKind::Controller && event.number == 74;
    if (!(bend || pressure || timbre))
        return false;
    if (role.zone == MpeZone::none)
        return pressure; // outside the zones: pressure is ignored, bend and CC 74 as without the mode

    const float value = timbre ? timbreOf (event.value) : event.value;
    // Master values are stored once in the zone and added in targetsOf, so they reach all its
    // voices without a loop here.
    if (role.master)
    {
        (bend ? zone.masterBend : (pressure ? zone.masterPressure : zone.masterTimbre)) = value;
        return true;
    }
    // Kept by channel as well as in the voices, because a controller may send bend, pressure or
    // timbre before the note they belong to.
    auto& values = channels[(size_t) channel];
    (bend ? values.bend : (pressure ? values.pressure : values.timbre)) = value;
    for (int i = 0; i < numVoices; ++i)
    {
        auto& voice = voices[i];
        // The zone is the one recorded when the voice started, so a voice from before a layout
        // change does not take values meant for another zone.
        if (follows (voice) && voice.channel == channel && voice.expression.zone == (uint8_t) role.zone)
        {
            auto& e = voice.expression;
            (bend ? e.memberBend : (pressure ? e.memberPressure : e.memberTimbre)) = value;
        }
    }
    return true;
}

void NoteExpressions::startVoice (Voice& voice, const NoteEvent& event, bool jump) noexcept
{
    const int channel = event.channel & 15;
    voice.channel = (int8_t) channel;
    // A generated note follows the key it came from: note 67 with source key 60 reads the values
    // stored for 60.
    voice.expressionKey =
        (int16_t) (event.generated && event.sourceKey >= 0 ? event.sourceKey : event.number);
    auto& e = voice.expression;
    e.memberBend = e.memberPressure = e.memberTimbre = 0.0f;
    e.zone = 0;
    if (current.enabled)
    {
        const auto role = layout.roleOf (channel);
        e.zone = (uint8_t) role.zone;
        if (role.zone != MpeZone::none && !role.master)
        {
            const auto& values = channels[(size_t) channel];
            e.memberBend = values.bend;
            e.memberPressure = values.pressure;
            e.memberTimbre = values.timbre;
        }
    }
    // Must come before the slot is read below, or the new note would inherit the previous note's
    // values. Generated notes skip it so they keep the values of their source key.
    if (!event.generated)
        newKey (channel, event.number);
    e.byNote = anyByNote ? byKey (channel, voice.expressionKey) : NoteExpressionValues{};
    // Without a jump, gain and cutoff glide on from what the voice last had.
    if (jump)
    {
        const auto targets = targetsOf (e);
        e.gain = targets.gain;
        e.cutoffOctaves = targets.cutoffOctaves;
    }
}

NoteExpressions::Targets NoteExpressions::targetsOf (const NoteExpression& e) const noexcept
{
    float semitones = 0.0f, pressure = 0.0f, timbre = 0.0f;
    if (current.enabled && e.zone != 0)
    {
        const auto& zone = zones[e.zone];
        // Bends are fractions of their ranges: half a member bend over 48 semitones plus a full
        // master bend over 2 gives 26.
        semitones = e.memberBend * zone.memberRange + zone.masterBend * zone.masterRange;
        pressure = e.memberPressure + zone.masterPressure;
        timbre = e.memberTimbre + zone.masterTimbre;
    }
    semitones += e.byNote.tuning;
    // Clamped after adding, so member, master and by-note pressure together cannot exceed full
    // pressure.
    pressure = std::clamp (pressure + e.byNote.pressure, 0.0f, 1.0f);
    timbre = std::clamp (timbre + (e.byNote.brightness - 0.5f) * 2.0f, -1.0f, 1.0f);
    // With the default settings, full pressure and timbre at -1 give a gain of 1.5 times the
    // volume and 1 - 2 = -1 octave of cutoff.
    return {semitones, (1.0f + current.pressureToAmplitude * pressure) * e.byNote.volume,
            current.pressureToCutoff * pressure + current.timbreToCutoff * timbre};
}

void NoteExpressions::prepareSubBlock (Voice* voices, int numVoices, float semitones, float pitchRatio,
                                       int len) noexcept
{
    // Without the mode, without values by note and with every voice at rest: nothing to do, every voice
    // renders as without per-note expression.
    if (!current.enabled && !anyByNote && !anyActive)
        return;
    const float step = smoothingSteps.forLength (len);
    // Worked out afresh on every pass. After the mode is switched off, passes continue until the
    // last voice has glided back to rest.
    anyActive = false;
    for (int i = 0; i < numVoices; ++i)
    {
        auto& voice = voices[i];
        auto& e = voice.expression;
        if (!voice.active)
        {
            e.active = false;
            continue;
        }
        const auto targets = targetsOf (e);
        e.gain = approach (e.gain, targets.gain, step, 1.0e-5f);
        e.cutoffOctaves = approach (e.cutoffOctaves, targets.cutoffOctaves, step, 1.0e-4f);
        const float own = targets.semitones;
        // Without an offset of its own the voice takes the shared ratio unchanged, bit for bit,
        // and needs no pow. Pitch is not smoothed here, unlike gain and cutoff.
        e.pitchRatio = own == 0.0f
                           ? pitchRatio
                           : e.ownPitchRatio.get ({semitones + own},
                                                  [&] { return std::pow (2.0f, (semitones + own) / 12.0f); });
        const float pan = e.byNote.pan;
        e.panned = pan != 0.5f;
        // The centre leaves both sides at 1, and moving away only lowers the far side: pan 0.75
        // gives left 0.5 and right 1.
        e.panLeft = std::min (1.0f, 2.0f * (1.0f - pan));
        e.panRight = std::min (1.0f, 2.0f * pan);
        e.active = own != 0.0f || e.gain != 1.0f || e.cutoffOctaves != 0.0f || e.panned;
        anyActive = anyActive || e.active;
    }
}
} // namespace morvel
