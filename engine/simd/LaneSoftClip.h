#pragma once

// Included only by the per-instruction-set kernels, each with its own vector type V.

namespace lane_math
{
/** softClip3 lane by lane: the same clamp (NaN passes through, as in the scalar form) and the same
    x(x^2 + 27) / (9x^2 + 27) in the same order. */
template <class V>
inline typename V::Reg softClip (typename V::Reg x) noexcept
{
    x = V::min (V::set1 (3.0f), V::max (V::set1 (-3.0f), x));
    const auto x2 = V::mul (x, x);
    return V::div (V::mul (x, V::add (x2, V::set1 (27.0f))),
                   V::add (V::mul (V::set1 (9.0f), x2), V::set1 (27.0f)));
}
} // namespace lane_math
