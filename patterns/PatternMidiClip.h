#pragma once

#include "../engine/sequencer/AcidPattern.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace morvel
{
/** How the pattern is played when it becomes a clip: the arpeggiator's rate, gate and swing, the tempo,
    and the key every offset is added to. */
struct PatternClipSettings
{
    int rate = 3;       ///< arp_rate: 1/4, 1/8, 1/8T, 1/16, 1/16T, 1/32
    float gate = 0.55f; ///< arp_gate
    float swing = 0.0f; ///< arp_swing
    double bpm = 120.0; ///< the host's tempo when it runs, else arp_bpm
    int rootNote = 48;  ///< C3
};

/** Ticks per beat of the clips written here. */
inline constexpr int patternClipTicksPerBeat = 480;
/** How far a slid note reaches past the start of the note it slides into. */
inline constexpr int slideOverlapTicks = 10;

/** The pattern as a Standard MIDI File (type 0): 16 steps, each gated step a note, accents at velocity 127
    and plain steps at 100, a slide as a note overlapping the next one (one held note into the same pitch),
    swing as the arpeggiator plays it. With withPatternText the exact pattern text rides along in a
    sequencer-specific meta event, so that reading the file back gives exactly this pattern. */
juce::MemoryBlock writePatternClip (const PatternBytes& pattern, const PatternClipSettings& settings,
                                    bool withPatternText = true);

/** The largest clip file read: far beyond a pattern's bar, but a whole song's file still reads. */
inline constexpr size_t maxPatternClipFileBytes = 16 * 1024 * 1024;

/** What reading a clip gave: a pattern, or the one line that says why the file was refused. */
struct PatternClipReading
{
    std::optional<PatternBytes> pattern;
    juce::String refusal;
};

/** Reads a Standard MIDI File into a pattern at the given rate (arp_rate). Our own pattern text wins while
    the file still holds the notes it was written with; otherwise the first track with notes is read:
    starts quantised to the nearest step from the first bar line, up to 16 steps, offsets from rootNote
    (the lowest note of the first bar when none is given) limited to -24..24, velocity 110 and above an
    accent, a note overlapping the next one a slide, a note held into a step where nothing starts a tie. */
PatternClipReading readPatternClip (const void* data, size_t size, int rate,
                                    std::optional<int> rootNote = std::nullopt);
} // namespace morvel
