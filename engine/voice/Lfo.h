#pragma once

#include <cstdint>

namespace morvel
{
/** One global LFO: free-running phase and its sample-and-hold generator. */
struct LfoState
{
    float phase = 0.0f;
    float heldValue = 0.0f;
    uint32_t seed = 12345u;
};

/** Modulation values of one sub-block, before they are turned into the voice context. */
struct ModulationValues
{
    float semitones = 0.0f;
    float cutoffModOctaves = 0.0f;
    float ampMod = 1.0f;
    float resonanceMod = 0.0f;
};

/** Advances the LFO by len samples and returns its value in -1..1 for the new phase. */
float advanceLfo (LfoState& lfo, int shape, float rateHz, int len, float sampleRate) noexcept;

/** The phase step of advanceLfo (with its sample-and-hold draw), for blocks in which no voice reads the
    value. */
void advanceLfoPhase (LfoState& lfo, float rateHz, int len, float sampleRate) noexcept;

/** subBlocks calls of advanceLfoPhase with the same len, bit for bit, each wrap's held value drawn. */
void skipLfoPhase (LfoState& lfo, float rateHz, int len, std::int64_t subBlocks, float sampleRate) noexcept;

/** advanceLfo for an LFO at a depth: below the depth addLfoContribution reads (0.001) only the phase moves
    and the value is 0. */
float advanceLfoFor (LfoState& lfo, int shape, float rateHz, float depth, int len, float sampleRate) noexcept;

/** Adds an LFO value's contribution to its destination (nothing below depth 0.001). */
void addLfoContribution (ModulationValues& mod, float value, int destination, float depth) noexcept;
} // namespace morvel
