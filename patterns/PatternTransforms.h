#pragma once

#include "../engine/sequencer/AcidPattern.h"

namespace morvel
{
/** One-click edits of a whole pattern. Each returns the edited copy; flags and offsets stay legal. */
namespace PatternTransforms
{
/** Every step one step earlier; step 1 becomes step 16. */
PatternBytes rotateLeft (const PatternBytes& pattern);
/** Every step one step later; step 16 becomes step 1. */
PatternBytes rotateRight (const PatternBytes& pattern);
/** Steps in the opposite order, each keeping its flags and offset. */
PatternBytes reverse (const PatternBytes& pattern);
/** Every offset moved by semitones, limited to -24..24. */
PatternBytes transpose (const PatternBytes& pattern, int semitones);
/** Accent on every gated step that had none, off where it was; rests are left alone. */
PatternBytes invertAccents (const PatternBytes& pattern);
/** A half-length phrase played twice: steps 1-8 copied to 9-16. */
PatternBytes doubleFirstHalf (const PatternBytes& pattern);
} // namespace PatternTransforms
} // namespace morvel
