#pragma once

// Included only by the SSE2 kernel sources; see the note in LaneAvx2.h on what such a source may hold.

#if MORVEL_PORTABLE
#error "the portable build uses no x86 intrinsics"
#endif

#include "LaneFloat.h"

#include <emmintrin.h>
#include <math.h>

namespace morvel
{
namespace lane
{
namespace
{
/** All-ones lanes where a comparison holds (false for NaN, as the float operators). */
struct Sse2Mask
{
    __m128 bits;
};

/** 4-wide float lanes on baseline x86-64. */
struct Sse2
{
    __m128 v;
    Sse2() noexcept = default;
    Sse2 (__m128 value) noexcept : v (value) {}
    Sse2 (float value) noexcept : v (_mm_set1_ps (value)) {}
    Sse2 (double) = delete; // a double constant would quietly compute differently in the float lanes
};

inline Sse2 operator+ (Sse2 a, Sse2 b) noexcept
{
    return _mm_add_ps (a.v, b.v);
}
inline Sse2 operator- (Sse2 a, Sse2 b) noexcept
{
    return _mm_sub_ps (a.v, b.v);
}
inline Sse2 operator* (Sse2 a, Sse2 b) noexcept
{
    return _mm_mul_ps (a.v, b.v);
}
inline Sse2 operator/ (Sse2 a, Sse2 b) noexcept
{
    return _mm_div_ps (a.v, b.v);
}
inline Sse2Mask operator<(Sse2 a, Sse2 b) noexcept
{
    return {_mm_cmplt_ps (a.v, b.v)};
}
inline Sse2Mask operator> (Sse2 a, Sse2 b) noexcept
{
    return {_mm_cmpgt_ps (a.v, b.v)};
}
inline Sse2Mask operator>= (Sse2 a, Sse2 b) noexcept
{
    return {_mm_cmpge_ps (a.v, b.v)};
}
inline Sse2Mask operator== (Sse2 a, Sse2 b) noexcept
{
    return {_mm_cmpeq_ps (a.v, b.v)};
}
inline Sse2Mask operator| (Sse2Mask a, Sse2Mask b) noexcept
{
    return {_mm_or_ps (a.bits, b.bits)};
}

inline Sse2 select (Sse2Mask mask, Sse2 a, Sse2 b) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask.bits, a.v), _mm_andnot_ps (mask.bits, b.v));
}
inline Sse2 selectSeldom (Sse2Mask mask, Sse2 a, Sse2 b) noexcept
{
    return select (mask, a, b);
}
inline bool mayHold (Sse2Mask) noexcept
{
    return true;
}
inline bool any (Sse2Mask mask) noexcept
{
    return _mm_movemask_ps (mask.bits) != 0;
}
inline Sse2 abs (Sse2 a) noexcept
{
    return _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v);
}

inline Sse2 sine (Sse2 x, int usedLanes) noexcept
{
    alignas (16) float values[4];
    _mm_store_ps (values, x.v);
    for (int i = 0; i < 4; ++i)
        values[i] = i < usedLanes ? sinf (values[i]) : 0.0f;
    return _mm_load_ps (values);
}
} // namespace

template <>
struct Traits<Sse2>
{
    using Mask = Sse2Mask;
    static constexpr int width = 4;
    static Sse2 load (const float* p) noexcept { return _mm_load_ps (p); }
    static void store (float* p, Sse2 value) noexcept { _mm_store_ps (p, value.v); }
    static void storeUnaligned (float* p, Sse2 value) noexcept { _mm_storeu_ps (p, value.v); }
};
} // namespace lane
} // namespace morvel
