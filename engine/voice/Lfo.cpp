/*
 * Runs the LFOs once per sub-block and adds their values to the modulation sums. The phase moves
 * first and the shape is then read at the new phase, while each wrap draws a new held value from
 * the LFO's own seed. Phase and draws go on at zero depth and through skipped sub-blocks, so an
 * LFO that becomes audible again is where it would have been.
 */
#include "Lfo.h"

#include "../EngineChoices.h"
#include "../EngineRandom.h"
#include "../MathConstants.h"
#include "../WrappedPhase.h"
#include "OscillatorKernel.h"

#include <cmath>

namespace morvel
{
namespace
{
constexpr float minimumDepth = 0.001f; ///< below it an LFO changes nothing
} // namespace

namespace
{
float lfoPhaseIncrement (float rateHz, int len, float sampleRate) noexcept
{
    // Equals rateHz * len / sampleRate up to rounding: 2 Hz over 64 samples at 48000 Hz steps by
    // about 0.00267. Stepping and skipping share this expression, since another order of
    // operations could round differently and let their phases drift apart.
    return (16.0f / sampleRate) * rateHz * (float) len * 0.0625f;
}
} // namespace

void advanceLfoPhase (LfoState& lfo, float rateHz, int len, float sampleRate) noexcept
{
    // Each wrap draws the next held value, whatever the shape.
    lfo.phase = stepWrappedPhase (lfo.phase, lfoPhaseIncrement (rateHz, len, sampleRate),
                                  [&lfo] { lfo.heldValue = nextEngineRandom (lfo.seed); });
}

void skipLfoPhase (LfoState& lfo, float rateHz, int len, std::int64_t subBlocks, float sampleRate) noexcept
{
    lfo.phase = skipWrappedPhase (lfo.phase, lfoPhaseIncrement (rateHz, len, sampleRate), subBlocks,
                                  [&lfo] { lfo.heldValue = nextEngineRandom (lfo.seed); });
}

float advanceLfo (LfoState& lfo, int shape, float rateHz, int len, float sampleRate) noexcept
{
    advanceLfoPhase (lfo, rateHz, len, sampleRate);

    const float phi = lfo.phase;
    switch (static_cast<LfoShape> (shape))
    {
    case LfoShape::Sine:
        return std::sin (twoPi * phi);
    case LfoShape::Triangle:
        return lane::triangle (phi);
    case LfoShape::Saw:
        return 1.0f - 2.0f * phi;
    case LfoShape::Square:
        return phi < 0.5f ? 1.0f : -1.0f;
    case LfoShape::SampleAndHold:
    default:
        return lfo.heldValue;
    }
}

float advanceLfoFor (LfoState& lfo, int shape, float rateHz, float depth, int len, float sampleRate) noexcept
{
    // The same threshold as in addLfoContribution, so the 0 returned here is never applied.
    if (depth < minimumDepth)
    {
        advanceLfoPhase (lfo, rateHz, len, sampleRate);
        return 0.0f;
    }
    return advanceLfo (lfo, shape, rateHz, len, sampleRate);
}

void addLfoContribution (ModulationValues& mod, float value, int destination, float depth) noexcept
{
    if (depth < minimumDepth)
        return;
    switch (static_cast<LfoDestination> (destination))
    {
    case LfoDestination::Cutoff:
        mod.cutoffModOctaves += value * depth * 3.0f;
        break;
    case LfoDestination::Pitch:
        // Squared depth gives finer control of small vibrato: depth 0.5 swings 0.5 semitones each
        // way, depth 1 swings 2.
        mod.semitones += value * depth * depth * 2.0f;
        break;
    case LfoDestination::Amp:
        // Only lowers the gain: value 1 leaves it as it is, value -1 multiplies it by 1 - depth.
        // Being a product, it combines with another LFO on the same destination in either order.
        mod.ampMod *= 1.0f - (0.5f - 0.5f * value) * depth;
        break;
    case LfoDestination::Resonance:
    default:
        mod.resonanceMod += value * depth * 0.4f;
        break;
    }
}
} // namespace morvel
