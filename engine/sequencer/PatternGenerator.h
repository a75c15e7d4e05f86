#pragma once

#include "AcidPattern.h"

#include <array>
#include <cstdint>
#include <string>

namespace morvel
{
enum class PatternScale
{
    chromatic,
    minor,
    phrygian,
    dorian,
    blues,
    majorPentatonic,
    minorPentatonic,
    harmonicMinor
};

/** What the generator makes; amounts in per mille, so that a setting gives the same pattern everywhere. */
struct PatternGeneratorSettings
{
    int density = 700; ///< steps that play
    int accent = 250;  ///< of the playing steps, accented
    int slide = 150;   ///< of the playing steps, slid into the next
    int octave = 100;  ///< of the notes, an octave up or down where the range allows
    int endRests = 0;  ///< the pattern's last steps left as rests, 0 to 8
    PatternScale scale = PatternScale::minor;
    int lowest = 0; ///< offsets in semitones from the key played, -24 to 24
    int highest = 12;
    int chance = 100; ///< percent chance of each playing step
};

/** Reads "name=value" items separated by commas, each name at most once: density, accent, slide and
    octave as 0 to 1 with at most three decimals; rests 0 to 8; scale chromatic, minor, phrygian, dorian,
    blues, major-pentatonic, minor-pentatonic or harmonic-minor; low and high -24 to 24; chance 0 to 1.
    Names not given keep their value. Returns an empty string and sets settings, or the one-line reason and
    leaves settings as they were. */
std::string parsePatternGeneratorSettings (const std::string& text, PatternGeneratorSettings& settings);

/** True when the semitone offset (from the key played) is a note of the scale. */
bool offsetInScale (int offset, PatternScale scale) noexcept;

struct GeneratedPattern
{
    PatternBytes steps;
    std::array<uint8_t, 16> chances{}; ///< percent per step
};

/** The same seed and settings give the same pattern on every machine (an integer random source). Step 0
    always plays when the density is above 0; rests carry offset 0. */
GeneratedPattern generatePattern (uint64_t seed, const PatternGeneratorSettings& settings);
} // namespace morvel
