#pragma once

#include <cstdint>

namespace morvel
{
/** The engine's linear congruential source (noise, sample-and-hold): advances state, returns [-1, 1). */
inline float nextEngineRandom (uint32_t& state) noexcept
{
    state = state * 1664525u + 1013904223u;
    return (float) ((state >> 8) & 0xFFFFu) * (1.0f / 32768.0f) - 1.0f;
}
} // namespace morvel
