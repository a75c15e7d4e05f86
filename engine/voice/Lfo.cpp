#include "Lfo.h"

#include "../EngineRandom.h"
#include "../MathConstants.h"
#include "OscillatorKernel.h"

#include <cmath>

float advanceLfo (LfoState& lfo, int shape, float rateHz, int len, float sampleRate) noexcept
{
    lfo.phase += (16.0f / sampleRate) * rateHz * (float) len * 0.0625f;
    if (lfo.phase >= 1.0f)
    {
        lfo.phase -= 1.0f;
        lfo.heldValue = nextEngineRandom (lfo.seed);
    }

    const float phi = lfo.phase;
    switch (shape)
    {
    case 0:
        return std::sin (twoPi * phi);
    case 1:
        return lane::triangle (phi);
    case 2:
        return 1.0f - 2.0f * phi;
    case 3:
        return phi < 0.5f ? 1.0f : -1.0f;
    default:
        return lfo.heldValue;
    }
}

void addLfoContribution (ModulationValues& mod, float value, int destination, float depth) noexcept
{
    if (depth < 0.001f)
        return;
    switch (destination)
    {
    case 0:
        mod.cutoffModOctaves += value * depth * 3.0f;
        break;
    case 1:
        mod.semitones += value * depth * depth * 2.0f;
        break;
    case 2:
        mod.ampMod *= 1.0f - (0.5f - 0.5f * value) * depth;
        break;
    default:
        mod.resonanceMod += value * depth * 0.4f;
        break;
    }
}
