#pragma once

#include "simd/LaneFloat.h"

namespace lane
{
/** The one saturation curve: x limited to [-3, 3], then x(x^2 + 27) / (9x^2 + 27), exactly +-1 at +-3.
    Beyond +-3 the limit (+-1, what the curve gives at +-3) is chosen after the division, which keeps the
    limit off a ladder's dependency chain: only the final selection is on it. A NaN passes through. */
template <class L>
inline L softClip (L x) noexcept
{
    const L x2 = x * x;
    const L curve = x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
    return select (abs (x) > 3.0f, select (x < 0.0f, L (-1.0f), L (1.0f)), curve);
}
} // namespace lane

inline float softClip3 (float x) noexcept
{
    return lane::softClip (x);
}
