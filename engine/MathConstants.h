#pragma once

namespace morvel
{
/** 2 pi in float, for phases in cycles. */
constexpr float twoPi = 6.283185307179586f;
} // namespace morvel
