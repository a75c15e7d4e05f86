#pragma once

// Included only by the per-instruction-set kernels, each with its own vector type V.

#include "../SoftClip.h"

namespace lane_math
{
/** softClip3 lane by lane, bit for bit. */
template <class V>
inline typename V::Reg softClip (typename V::Reg x) noexcept
{
    return lane::softClip (typename V::Lane (x)).v;
}

} // namespace lane_math
