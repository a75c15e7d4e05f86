#pragma once

// Included only by the sources compiled with -mavx2 (and without -mfma, so that products and sums stay
// separate and every lane matches the float code bit for bit). Everything such a source instantiates must
// be internal to it: the lane types live in an unnamed namespace, so every kernel instantiated over them
// is too; a kernel instantiated over plain float there could be merged at link time with the baseline
// copy and run AVX2 instructions on a processor without them.

#if MORVEL_PORTABLE
#error "the portable build uses no x86 intrinsics"
#endif

#include "LaneFloat.h"

#include <immintrin.h>
#include <math.h>

namespace morvel
{
namespace lane
{
namespace
{
/** All-ones lanes where a comparison holds; comparisons are ordered and quiet (false for NaN). */
struct Avx2Mask
{
    __m256 bits;
};

/** 8-wide float lanes. */
struct Avx2
{
    __m256 v;
    Avx2() noexcept = default;
    Avx2 (__m256 value) noexcept : v (value) {}
    Avx2 (float value) noexcept : v (_mm256_set1_ps (value)) {}
    Avx2 (double) = delete; // a double constant would quietly compute differently in the float lanes
};

inline Avx2 operator+ (Avx2 a, Avx2 b) noexcept
{
    return _mm256_add_ps (a.v, b.v);
}
inline Avx2 operator- (Avx2 a, Avx2 b) noexcept
{
    return _mm256_sub_ps (a.v, b.v);
}
inline Avx2 operator* (Avx2 a, Avx2 b) noexcept
{
    return _mm256_mul_ps (a.v, b.v);
}
inline Avx2 operator/ (Avx2 a, Avx2 b) noexcept
{
    return _mm256_div_ps (a.v, b.v);
}
inline Avx2Mask operator<(Avx2 a, Avx2 b) noexcept
{
    return {_mm256_cmp_ps (a.v, b.v, _CMP_LT_OQ)};
}
inline Avx2Mask operator> (Avx2 a, Avx2 b) noexcept
{
    return {_mm256_cmp_ps (a.v, b.v, _CMP_GT_OQ)};
}
inline Avx2Mask operator>= (Avx2 a, Avx2 b) noexcept
{
    return {_mm256_cmp_ps (a.v, b.v, _CMP_GE_OQ)};
}
inline Avx2Mask operator== (Avx2 a, Avx2 b) noexcept
{
    return {_mm256_cmp_ps (a.v, b.v, _CMP_EQ_OQ)};
}
inline Avx2Mask operator| (Avx2Mask a, Avx2Mask b) noexcept
{
    return {_mm256_or_ps (a.bits, b.bits)};
}

inline Avx2 select (Avx2Mask mask, Avx2 a, Avx2 b) noexcept
{
    return _mm256_blendv_ps (b.v, a.v, mask.bits);
}
inline Avx2 selectSeldom (Avx2Mask mask, Avx2 a, Avx2 b) noexcept
{
    return select (mask, a, b);
}
inline bool mayHold (Avx2Mask) noexcept
{
    return true;
}
inline bool any (Avx2Mask mask) noexcept
{
    return _mm256_movemask_ps (mask.bits) != 0;
}
inline Avx2 abs (Avx2 a) noexcept
{
    return _mm256_andnot_ps (_mm256_set1_ps (-0.0f), a.v);
}

inline Avx2 sine (Avx2 x, int usedLanes) noexcept
{
    alignas (32) float values[8];
    _mm256_store_ps (values, x.v);
    for (int i = 0; i < 8; ++i)
        values[i] = i < usedLanes ? sinf (values[i]) : 0.0f;
    return _mm256_load_ps (values);
}
} // namespace

template <>
struct Traits<Avx2>
{
    using Mask = Avx2Mask;
    static constexpr int width = 8;
    static Avx2 load (const float* p) noexcept { return _mm256_load_ps (p); }
    static void store (float* p, Avx2 value) noexcept { _mm256_store_ps (p, value.v); }
    static void storeUnaligned (float* p, Avx2 value) noexcept { _mm256_storeu_ps (p, value.v); }
};
} // namespace lane
} // namespace morvel
