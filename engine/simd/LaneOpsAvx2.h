#pragma once

// Included only by the sources compiled with -mavx2 (and without -mfma, so that products and sums stay
// separate and every lane matches the scalar code bit for bit). Everything here is internal to such a
// source: an inline function shared with baseline code could be merged into an AVX2 copy at link time.

#include "LaneAvx2.h"

#include <immintrin.h>

namespace
{
/** 8-wide float lanes. Comparisons are ordered and quiet: false for NaN, as the scalar operators. */
struct Avx2
{
    using Reg = __m256;
    using Lane = lane::Avx2;
    static constexpr int width = 8;
    static Reg load (const float* p) noexcept { return _mm256_load_ps (p); }
    static void store (float* p, Reg v) noexcept { _mm256_store_ps (p, v); }
    static Reg set1 (float v) noexcept { return _mm256_set1_ps (v); }
    static Reg zero() noexcept { return _mm256_setzero_ps(); }
    static Reg add (Reg a, Reg b) noexcept { return _mm256_add_ps (a, b); }
    static Reg sub (Reg a, Reg b) noexcept { return _mm256_sub_ps (a, b); }
    static Reg mul (Reg a, Reg b) noexcept { return _mm256_mul_ps (a, b); }
    static Reg div (Reg a, Reg b) noexcept { return _mm256_div_ps (a, b); }
    static Reg max (Reg a, Reg b) noexcept { return _mm256_max_ps (a, b); }
    static Reg min (Reg a, Reg b) noexcept { return _mm256_min_ps (a, b); }
    static Reg abs (Reg a) noexcept { return _mm256_andnot_ps (_mm256_set1_ps (-0.0f), a); }
    static Reg less (Reg a, Reg b) noexcept { return _mm256_cmp_ps (a, b, _CMP_LT_OQ); }
    static Reg greater (Reg a, Reg b) noexcept { return _mm256_cmp_ps (a, b, _CMP_GT_OQ); }
    static Reg greaterOrEqual (Reg a, Reg b) noexcept { return _mm256_cmp_ps (a, b, _CMP_GE_OQ); }
    static Reg equal (Reg a, Reg b) noexcept { return _mm256_cmp_ps (a, b, _CMP_EQ_OQ); }
    /** mask ? a : b, lane by lane, bit for bit. */
    static Reg select (Reg mask, Reg a, Reg b) noexcept { return _mm256_blendv_ps (b, a, mask); }
};
} // namespace
