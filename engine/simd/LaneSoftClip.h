#pragma once

// Included only by the per-instruction-set kernels, each with its own vector type V.

namespace lane_math
{
/** softClip3 lane by lane: the same clamp (NaN passes through, as in the scalar form) and the same
    x(x^2 + 27) / (9x^2 + 27) in the same order. The square is taken from the unclamped x and limited to 9
    instead, which gives the clamped square bit for bit (a square of at most 3 in magnitude rounds to at
    most 9) while the clamp runs beside it: the ladder's chain is shorter by one step per curve. */
template <class V>
inline typename V::Reg softClip (typename V::Reg x) noexcept
{
    const auto x2 = V::min (V::set1 (9.0f), V::mul (x, x));
    x = V::min (V::set1 (3.0f), V::max (V::set1 (-3.0f), x));
    return V::div (V::mul (x, V::add (x2, V::set1 (27.0f))),
                   V::add (V::mul (V::set1 (9.0f), x2), V::set1 (27.0f)));
}
} // namespace lane_math
