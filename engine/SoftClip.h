#pragma once

#include "simd/LaneFloat.h"

namespace morvel
{
namespace lane
{
/** The one saturation curve: x limited to [-3, 3], then x(x^2 + 27) / (9x^2 + 27), exactly +-1 at +-3; a
    NaN passes through. One voice limits first, with branches the processor predicts; vector lanes choose
    the limit (+-1, the curve's value at +-3) after the division, so that only one selection sits on a
    ladder's dependency chain. Both orders give the same bits. */
template <class L>
inline L softClip (L x) noexcept
{
    if constexpr (Traits<L>::width == 1)
        x = x < -3.0f ? -3.0f : (x > 3.0f ? 3.0f : x);
    const L x2 = x * x;
    const L curve = x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
    if constexpr (Traits<L>::width == 1)
        return curve;
    else
        return select (abs (x) > 3.0f, select (x < 0.0f, L (-1.0f), L (1.0f)), curve);
}

/** softClip for a few lanes whose inputs seldom pass +-3 (one voice's channels): the limit sits behind a
    branch the processor predicts, so that no selection lengthens a ladder's dependency chain. The same
    bits as softClip. */
template <class L>
inline L softClipSeldomLimited (L x) noexcept
{
    if (__builtin_expect (any (abs (x) > 3.0f), 0))
        x = select (x < -3.0f, L (-3.0f), select (x > 3.0f, L (3.0f), x));
    const L x2 = x * x;
    return x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
}
} // namespace lane

inline float softClip3 (float x) noexcept
{
    return lane::softClip (x);
}
} // namespace morvel
