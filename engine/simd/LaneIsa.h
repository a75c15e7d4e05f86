#pragma once

namespace morvel
{
/** What the lanes run on, narrowest first: plain float (one lane at a time, the only one of the portable
    build), SSE2 (baseline x86-64) and AVX2 (only where the processor reports it). */
enum class LaneIsa
{
    Float,
    Sse2,
    Avx2
};

/** The widest lane type this build and processor run. */
LaneIsa bestLaneIsa() noexcept;
} // namespace morvel
