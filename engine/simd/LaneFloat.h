#pragma once

#include <cmath>

namespace morvel
{
/** The lane types the voice kernels are written over. A kernel is a template over its lane type L: plain
    float is one voice; the vector types (LaneSse2.h, LaneAvx2.h) run one voice or channel per lane and give
    every operation lane by lane with the float result, bit for bit. What a kernel may use: + - * / (a
    float operand stands for the same value in every lane), < > >= == giving a mask, masks joined with |,
    and the functions below. Constants must be float: a double would quietly change the one-voice path. */
namespace lane
{
/** Width, mask type and memory access of a lane type. */
template <class L>
struct Traits;

template <>
struct Traits<float>
{
    using Mask = bool;
    static constexpr int width = 1;
    static float load (const float* p) noexcept { return *p; }
    static void store (float* p, float value) noexcept { *p = value; }
    static void storeUnaligned (float* p, float value) noexcept { *p = value; }
};

/** mask ? a : b, lane by lane. */
inline float select (bool mask, float a, float b) noexcept
{
    return mask ? a : b;
}

/** mask ? a : b for a mask that seldom holds: one voice branches around it, which keeps the choice off the
    dependency chain; vector lanes select. */
inline float selectSeldom (bool mask, float a, float b) noexcept
{
    if (__builtin_expect (mask, 0))
        return a;
    return b;
}

/** Whether work for the lanes where the mask holds must run: for one voice, whether it holds; vector lanes
    always run it, since a branch on a rarely uniform mask costs more than the work. */
inline bool mayHold (bool mask) noexcept
{
    return mask;
}

/** Whether the mask holds in any lane: lets a kernel skip work that is rarely needed. */
inline bool any (bool mask) noexcept
{
    return mask;
}

inline float abs (float x) noexcept
{
    return std::fabs (x);
}

/** The library sine of every used lane (the first usedLanes; the rest give 0). */
inline float sine (float x, int /*usedLanes*/) noexcept
{
    return std::sin (x);
}
} // namespace lane
} // namespace morvel
