/*
 * Turns a stage time into the fraction of the remaining gap that stepEnvelope closes per sample.
 */
#include "Envelope.h"

#include <algorithm>
#include <cmath>

namespace morvel
{
float envelopeCoeff (float seconds, float sampleRate) noexcept
{
    return 1.0f - std::exp (-1.0f / (std::max (seconds, 0.0003f) / 3.5f * sampleRate));
}
} // namespace morvel
