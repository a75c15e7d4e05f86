// Compiled with -mavx2 (and without -mfma): called only where the processor reports AVX2.

#include "LadderLanesKernel.h"

#include <immintrin.h>

namespace
{
struct Avx2
{
    using Reg = __m256;
    static constexpr int width = 8;
    static Reg load (const float* p) noexcept { return _mm256_load_ps (p); }
    static void store (float* p, Reg v) noexcept { _mm256_store_ps (p, v); }
    static Reg set1 (float v) noexcept { return _mm256_set1_ps (v); }
    static Reg add (Reg a, Reg b) noexcept { return _mm256_add_ps (a, b); }
    static Reg sub (Reg a, Reg b) noexcept { return _mm256_sub_ps (a, b); }
    static Reg mul (Reg a, Reg b) noexcept { return _mm256_mul_ps (a, b); }
    static Reg div (Reg a, Reg b) noexcept { return _mm256_div_ps (a, b); }
    static Reg max (Reg a, Reg b) noexcept { return _mm256_max_ps (a, b); }
    static Reg min (Reg a, Reg b) noexcept { return _mm256_min_ps (a, b); }
};
} // namespace

void processLadderLanesAvx2 (LadderLanes& lanes) noexcept
{
    ladder_lanes_kernel::run<Avx2, 2> (lanes);
}
