#pragma once

#include <cmath>

namespace morvel
{
namespace master_limiter
{
constexpr float threshold = 0.7f;
/** The largest float below 1: in float, 0.7 + 0.3 x tanh rounds to exactly 1 for large inputs. */
constexpr float ceiling = 0.99999994f;

/** Passes samples below 0.7 untouched and bends louder ones smoothly towards (never onto) magnitude 1. */
inline float limit (float v) noexcept
{
    const float magnitude = std::fabs (v);
    if (!(magnitude >= threshold))
        return v;
    float limited = threshold + 0.3f * std::tanh ((magnitude - threshold) / 0.3f);
    limited = limited < ceiling ? limited : ceiling;
    return v < 0.0f ? -limited : limited;
}
} // namespace master_limiter
} // namespace morvel
