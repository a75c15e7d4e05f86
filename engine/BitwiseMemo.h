#pragma once

#include <array>
#include <cstddef>
#include <cstring>

namespace morvel
{
/** Whether two values have the same bits (a NaN equals itself, +0 differs from -0): what bit-for-bit
    shortcuts compare. */
template <typename T>
bool sameBits (const T& a, const T& b) noexcept
{
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}

/** A result remembered with the bits of the floats it was made from: the same inputs, bit for bit (a NaN
    too), give the remembered result without computing it again, so a caller gets exactly what computing
    would give. For set-up work that repeats while nothing moves (a held note's settled filter). */
template <size_t numInputs, class Result>
class BitwiseMemo
{
public:
    template <class Compute>
    const Result& get (const std::array<float, numInputs>& inputs, Compute&& compute) noexcept
    {
        if (!valid || std::memcmp (inputs.data(), key.data(), sizeof key) != 0)
        {
            key = inputs;
            result = compute();
            valid = true;
        }
        return result;
    }

private:
    std::array<float, numInputs> key{};
    Result result{};
    bool valid = false;
};
} // namespace morvel
