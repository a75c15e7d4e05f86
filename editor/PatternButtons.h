#pragma once

#include "../engine/sequencer/AcidPattern.h"

#include <juce_core/juce_core.h>

namespace morvel
{
/** What the panel's "CLEAR" and "RANDOM" buttons write into the live pattern. */
namespace patternbuttons
{
/** Sixteen gated steps, no accent or slide, offset 0. */
PatternBytes clearedPattern() noexcept;

/** A playable acid line: step 0 always gated; other steps gated 0.7, accented 0.28, sliding 0.22;
    offsets drawn from a table weighted towards the root, octave and fifth. */
PatternBytes randomPattern (juce::Random& random) noexcept;

/** The semitone offsets "RANDOM" picks from, with their weights (repeats). */
constexpr int randomNoteTable[11] = {0, 0, 0, 12, 3, 5, 7, 10, 12, 0, 7};
} // namespace patternbuttons
} // namespace morvel
