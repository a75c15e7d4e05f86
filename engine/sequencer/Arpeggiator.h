#pragma once

#include "../EngineParams.h"
#include "../HostTransport.h"
#include "../NoteEvent.h"
#include "AcidPattern.h"
#include "PatternPlayer.h"

#include <atomic>
#include <bitset>
#include <cstdint>
#include <vector>

namespace morvel
{
/** Values of arp_mode. */
enum class ArpMode : int32_t
{
    Up = 0,
    Down = 1,
    UpDown = 2,
    DownUp = 3,
    Random = 4,
    Played = 5,
    Chord = 6
};

/** Step length in beats (quarter notes), indexed by arp_rate: 1/4, 1/8, 1/8T, 1/16, 1/16T, 1/32. */
inline constexpr double kArpRateBeats[6] = {1.0, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125};

/** Arpeggiator and step sequencer. Off, it passes events through; on, it swallows note events and plays its
    own on a beat clock (free-running or locked to the host position), shaped by the acid pattern. */
class Arpeggiator
{
public:
    struct HeldNote
    {
        int32_t note = 0;
        float velocity = 0.0f;
        int8_t channel = 0; ///< the key's MIDI channel: its notes follow that channel's expression
        int16_t key = 0;    ///< the key itself (note is the key moved by octaves)
    };

    /** Reserves every list so that the audio thread does not allocate in normal use. */
    Arpeggiator();

    /** Stores the rate, then reset(). */
    void prepare (double sampleRate);
    /** Empties the note lists and rewinds the clock; emits nothing. */
    void reset() noexcept;
    /** Turns one block's input events into the events for the voices (appended to output, unsorted). */
    void process (const EngineParams& params, const HostTransport& transport, int numSamples,
                  const std::vector<NoteEvent>& input, std::vector<NoteEvent>& output,
                  const AcidPattern& pattern) noexcept;

    /** Plays the slots, lengths and chain of a pattern memory instead of the pattern process is given;
        nullptr (the default): that pattern. Set before the audio thread runs. */
    void setPatternMemory (PatternMemory* memory) noexcept { patternPlayer.attach (memory); }

    /** Pattern step (0..15) of the last step that had notes; -1 when idle. Read by the editor. */
    std::atomic<int32_t> currentStep{-1};

    /** Largest number of notes one Chord step plays. */
    static constexpr size_t maxChordNotes = 64;

private:
    void releaseAll (int32_t sampleOffset, std::vector<NoteEvent>& output);
    void buildSequence (const EngineParams& params);
    void removeNote (std::vector<HeldNote>& notes, int32_t note) noexcept;
    void handleInput (const EngineParams& params, const std::vector<NoteEvent>& input,
                      std::vector<NoteEvent>& output, bool hostLocked, int32_t& restartAt);
    void runSteps (const EngineParams& params, const AcidPattern& pattern, double start, double end,
                   double beatsPerSample, int numSamples, std::vector<NoteEvent>& output);

    double sampleRate = 44100.0;
    double beatPosition = 0.0;
    double noteOffBeat = -1.0;
    int64_t stepCounter = 0;
    bool slidePending = false;
    bool wasActive = false;
    bool lastLatch = false;
    uint32_t rngState = 0x92D68CA2u;
    std::vector<HeldNote> heldNotes;
    std::vector<HeldNote> activeNotes;
    std::vector<HeldNote> arpSequence;
    std::vector<HeldNote> sortedNotes; // scratch for buildSequence
    std::vector<int32_t> soundingNotes;
    /** Keys pressed while off and not released yet: their voices are the keys' own, so their releases
        still reach the voices after the arpeggiator is switched on (a program change under held keys). */
    std::bitset<128> keysDownFromBefore;
    PatternPlayer patternPlayer;
};

/** Sample offset of beat x in a block whose window starts at beat start: floor((x - start) / d) as a 32-bit
    integer (out of range or NaN counts as the most negative one), then limited to numSamples - 1, then to 0.
 */
int32_t arpBeatToOffset (double x, double start, double beatsPerSample, int numSamples) noexcept;
} // namespace morvel
