/*
 * Edits patterns by working on a copy, so the argument is left as it was. Flags and offsets sit in
 * two parallel arrays, and an edit that moves or copies steps does the same to both, or a step
 * would take on another step's offset.
 */
#include "PatternTransforms.h"

#include <algorithm>

namespace morvel
{
namespace PatternTransforms
{
PatternBytes rotateLeft (const PatternBytes& pattern)
{
    auto rotated = pattern;
    std::rotate (rotated.stepFlags.begin(), rotated.stepFlags.begin() + 1, rotated.stepFlags.end());
    std::rotate (rotated.stepSemis.begin(), rotated.stepSemis.begin() + 1, rotated.stepSemis.end());
    return rotated;
}

PatternBytes rotateRight (const PatternBytes& pattern)
{
    auto rotated = pattern;
    // Through reverse iterators the same one-step rotation runs backwards, so the last step wraps
    // round to the front.
    std::rotate (rotated.stepFlags.rbegin(), rotated.stepFlags.rbegin() + 1, rotated.stepFlags.rend());
    std::rotate (rotated.stepSemis.rbegin(), rotated.stepSemis.rbegin() + 1, rotated.stepSemis.rend());
    return rotated;
}

PatternBytes reverse (const PatternBytes& pattern)
{
    auto reversed = pattern;
    std::reverse (reversed.stepFlags.begin(), reversed.stepFlags.end());
    std::reverse (reversed.stepSemis.begin(), reversed.stepSemis.end());
    return reversed;
}

PatternBytes transpose (const PatternBytes& pattern, int semitones)
{
    auto moved = pattern;
    // Limiting the shift first keeps the sum below from overflowing. 48 is the whole span from -24
    // to 24, so a larger shift would give the same offsets.
    semitones = std::clamp (semitones, -48, 48);
    for (auto& offset : moved.stepSemis)
        offset = (int8_t) std::clamp (offset + semitones, -24, 24);
    return moved;
}

PatternBytes invertAccents (const PatternBytes& pattern)
{
    auto inverted = pattern;
    for (auto& flags : inverted.stepFlags)
        if ((flags & StepFlag::Gate) != 0)
            flags ^= StepFlag::Accent;
    return inverted;
}

PatternBytes doubleFirstHalf (const PatternBytes& pattern)
{
    auto doubled = pattern;
    std::copy_n (pattern.stepFlags.begin(), 8, doubled.stepFlags.begin() + 8);
    std::copy_n (pattern.stepSemis.begin(), 8, doubled.stepSemis.begin() + 8);
    return doubled;
}
} // namespace PatternTransforms
} // namespace morvel
