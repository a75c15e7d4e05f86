#pragma once

// Included only by the SSE2 kernel sources (see the note in LaneOpsAvx2.h).

#include "LaneSse2.h"

#include <emmintrin.h>

namespace
{
/** 4-wide float lanes on baseline x86-64. Comparisons give all-ones lanes where true (false for NaN). */
struct Sse2
{
    using Reg = __m128;
    using Lane = lane::Sse2;
    static constexpr int width = 4;
    static Reg load (const float* p) noexcept { return _mm_load_ps (p); }
    static void store (float* p, Reg v) noexcept { _mm_store_ps (p, v); }
    static Reg set1 (float v) noexcept { return _mm_set1_ps (v); }
    static Reg zero() noexcept { return _mm_setzero_ps(); }
    static Reg add (Reg a, Reg b) noexcept { return _mm_add_ps (a, b); }
    static Reg sub (Reg a, Reg b) noexcept { return _mm_sub_ps (a, b); }
    static Reg mul (Reg a, Reg b) noexcept { return _mm_mul_ps (a, b); }
    static Reg div (Reg a, Reg b) noexcept { return _mm_div_ps (a, b); }
    // a > b ? a : b and a < b ? a : b: a NaN in b passes through.
    static Reg max (Reg a, Reg b) noexcept { return _mm_max_ps (a, b); }
    static Reg min (Reg a, Reg b) noexcept { return _mm_min_ps (a, b); }
    static Reg abs (Reg a) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), a); }
    static Reg less (Reg a, Reg b) noexcept { return _mm_cmplt_ps (a, b); }
    static Reg greater (Reg a, Reg b) noexcept { return _mm_cmpgt_ps (a, b); }
    static Reg greaterOrEqual (Reg a, Reg b) noexcept { return _mm_cmpge_ps (a, b); }
    static Reg equal (Reg a, Reg b) noexcept { return _mm_cmpeq_ps (a, b); }
    /** mask ? a : b, lane by lane, bit for bit. */
    static Reg select (Reg mask, Reg a, Reg b) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
    }
};
} // namespace
