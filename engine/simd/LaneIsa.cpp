/*
 * Chooses AVX2 when the processor reports it, else SSE2; portable builds get Float.
 */
#include "LaneIsa.h"

namespace morvel
{
LaneIsa bestLaneIsa() noexcept
{
#if MORVEL_PORTABLE
    return LaneIsa::Float;
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") ? LaneIsa::Avx2 : LaneIsa::Sse2;
#endif
}
} // namespace morvel
