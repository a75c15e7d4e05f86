#pragma once

#include "../NoteEvent.h"
#include "../voice/SubBlockSteps.h"
#include "../voice/Voice.h"
#include "MpeSettings.h"
#include "MpeZoneLayout.h"

#include <array>
#include <atomic>
#include <vector>

namespace morvel
{
/** Per-note expression on the audio thread: the zone layout and the channels' values of the per-note
    expression mode (bend, pressure, CC 74 by channel), the values set by note (CLAP's note expressions,
    whatever the mode), and each voice's share of them at every sub-block. */
class NoteExpressions
{
public:
    NoteExpressions();

    /** The instance's settings for the next block; a change starts from the settings' layout and ranges. */
    void setSettings (const MpeSettings& settings) noexcept;
    const MpeSettings& settings() const noexcept { return current; }
    bool mpeOn() const noexcept { return current.enabled; }

    /** The channels' values back to none (the layout and ranges stay). */
    void reset() noexcept;

    /** Per-note expression mode: a registered-parameter controller of channel; true when it completes a
        bend range or a zone configuration, which setup then holds. */
    bool readRpn (int channel, int controller, int value, NoteEvent& setup) noexcept;

    /** Applies an event that belongs here (a channel's bend, pressure or CC 74 in a zone, a set-up, a value
        by note); false: the engine handles it as without per-note expression. */
    bool dispatch (const NoteEvent& event, Voice* voices, int numVoices) noexcept;

    /** A voice starts (or a slide retunes it to) the event's note: it takes the note's channel and values.
        jump: its smoothed values start where they aim, else they glide there. */
    void startVoice (Voice& voice, const NoteEvent& event, bool jump) noexcept;

    /** A key's values by note start at none (a new note on it); with the arpeggiator on, before it
        swallows the key. */
    void newKey (int channel, int key) noexcept;

    /** Whether a note-off of event's channel ends the voice: its own channel in the per-note mode, any
        channel otherwise. */
    bool sameChannel (const Voice& voice, const NoteEvent& event) const noexcept
    {
        return !current.enabled || voice.channel == event.channel;
    }

    /** Each active voice's expression for the next sub-block of len samples, from the sub-block's common
        pitch (semitones and its ratio). */
    void prepareSubBlock (Voice* voices, int numVoices, float semitones, float pitchRatio, int len) noexcept;

    /** The member channels' bend range now in use (the lower zone's, else the upper's), for the display. */
    std::atomic<float> shownMemberBendRange{MpeSettings::defaultMemberBendRange};

private:
    struct ZoneValues
    {
        float memberRange = MpeSettings::defaultMemberBendRange;
        float masterRange = MpeSettings::defaultMasterBendRange;
        float masterBend = 0.0f, masterPressure = 0.0f, masterTimbre = 0.0f;
    };
    struct ChannelValues
    {
        float bend = 0.0f, pressure = 0.0f, timbre = 0.0f;
    };
    struct Targets
    {
        float semitones, gain, cutoffOctaves;
    };

    Targets targetsOf (const NoteExpression& expression) const noexcept;
    void startZones() noexcept;
    void publishRange() noexcept;
    NoteExpressionValues& byKey (int channel, int key) noexcept
    {
        return keyValues[(size_t) (channel & 15) * 128 + (size_t) (key & 127)];
    }

    MpeSettings current;
    MpeZoneLayout layout;
    std::array<ZoneValues, 3> zones{}; ///< by MpeZone
    std::array<ChannelValues, 16> channels{};
    std::array<RpnReader, 16> rpnReaders{};
    std::vector<NoteExpressionValues> keyValues; ///< 16 channels x 128 keys, sized at construction
    bool anyByNote = false;                      ///< a value by note has arrived
    bool anyActive = false;                      ///< a voice's expression was active in the last sub-block
    const SubBlockSteps smoothingSteps = SubBlockSteps::fromFullStep (0.25f);
};
} // namespace morvel
