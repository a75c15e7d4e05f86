/*
 * Helpers that move patterns between text and bytes through AcidPattern and build short or random
 * patterns for the tests.
 */
#pragma once

#include "engine/sequencer/AcidPattern.h"

#include <juce_core/juce_core.h>

#include <random>
#include <string>

using namespace morvel;

inline PatternBytes patternFromText (const std::string& text)
{
    AcidPattern pattern;
    /* Throwing stops a test with a mistyped pattern before it can compare the wrong steps. */
    if (!patternFromString (pattern, text))
        throw std::invalid_argument ("bad pattern text in a test: " + text);
    return pattern.load();
}

inline std::string textOf (const PatternBytes& bytes)
{
    AcidPattern pattern;
    pattern.store (bytes);
    return patternToString (pattern);
}

/** The text of a pattern given as its first steps, every later step a rest. */
inline std::string steps (const std::string& firstItems)
{
    std::string text = firstItems;
    /* Items are separators plus one, so "1:0;3:5" counts as 2 and gains 14 rests. */
    int items = firstItems.empty() ? 0 : 1;
    for (char c : firstItems)
        items += c == ';' ? 1 : 0;
    for (; items < 16; ++items)
        text += (text.empty() ? "" : ";") + std::string ("0:0");
    return text;
}

inline PatternBytes randomPattern (std::mt19937& random)
{
    PatternBytes bytes;
    for (size_t k = 0; k < 16; ++k)
    {
        /* Covers all eight flag combinations, including slides and accents on rests; offsets span
           -24..24. */
        bytes.stepFlags[k] = (uint8_t) (random() % 8);
        bytes.stepSemis[k] = (int8_t) ((int) (random() % 49) - 24);
    }
    return bytes;
}
