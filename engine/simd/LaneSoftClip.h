#pragma once

// Included only by the per-instruction-set kernels, each with its own vector type V.

namespace lane_math
{
/** softClip3 lane by lane, bit for bit: for |x| <= 3 the same x(x^2 + 27) / (9x^2 + 27) in the same
    order; beyond, where the scalar form clamps to +-3 and so returns exactly +-1, the sign of x is chosen
    after the division. A NaN passes through as in the scalar form. The clamp leaves the ladder's
    dependency chain: only the final selection is on it. */
template <class V>
inline typename V::Reg softClip (typename V::Reg x) noexcept
{
    const auto x2 = V::mul (x, x);
    const auto curve = V::div (V::mul (x, V::add (x2, V::set1 (27.0f))),
                               V::add (V::mul (V::set1 (9.0f), x2), V::set1 (27.0f)));
    const auto limit = V::select (V::less (x, V::zero()), V::set1 (-1.0f), V::set1 (1.0f));
    return V::select (V::greater (V::abs (x), V::set1 (3.0f)), limit, curve);
}

} // namespace lane_math
