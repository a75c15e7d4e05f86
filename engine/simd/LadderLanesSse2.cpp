#include "LadderLanesKernel.h"

#include <emmintrin.h>

namespace
{
struct Sse2
{
    using Reg = __m128;
    static constexpr int width = 4;
    static Reg load (const float* p) noexcept { return _mm_load_ps (p); }
    static void store (float* p, Reg v) noexcept { _mm_store_ps (p, v); }
    static Reg set1 (float v) noexcept { return _mm_set1_ps (v); }
    static Reg add (Reg a, Reg b) noexcept { return _mm_add_ps (a, b); }
    static Reg sub (Reg a, Reg b) noexcept { return _mm_sub_ps (a, b); }
    static Reg mul (Reg a, Reg b) noexcept { return _mm_mul_ps (a, b); }
    static Reg div (Reg a, Reg b) noexcept { return _mm_div_ps (a, b); }
    // a > b ? a : b and a < b ? a : b: a NaN in b passes through.
    static Reg max (Reg a, Reg b) noexcept { return _mm_max_ps (a, b); }
    static Reg min (Reg a, Reg b) noexcept { return _mm_min_ps (a, b); }
};
} // namespace

void processLadderLanesSse2 (LadderLanes& lanes) noexcept
{
    // Four vectors at a time: the ladder is latency-bound, so independent chains fill the pipeline.
    ladder_lanes_kernel::run<Sse2, 4> (lanes);
}
