#pragma once

/** The one saturation curve: x limited to [-3, 3], then x(x^2 + 27) / (9x^2 + 27). Exactly +-1 at +-3. */
inline float softClip3 (float x) noexcept
{
    x = x < -3.0f ? -3.0f : (x > 3.0f ? 3.0f : x);
    const float x2 = x * x;
    return x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
}
