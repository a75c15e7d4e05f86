/*
 * Lets a kernel written for one lane type run over N vectors of it at once. Operators, comparisons
 * and selections go part by part through two small helpers, one building a group and one a mask,
 * while the Traits specialisation maps the parts to consecutive stretches of memory. Groups hold
 * values only and share no state, so lane order is the same in memory, lanes and masks.
 */
#pragma once

// Included only by the per-instruction-set sources, over their own lane types (see LaneAvx2.h).

#include "LaneFloat.h"

namespace morvel
{
namespace lane
{
/** N vectors of a lane type side by side, as one lane type of N times its width: each operation runs on
    every vector in turn, so a kernel's independent dependency chains (voices, channels) interleave
    operation by operation instead of one chain's whole step after another's. Lane by lane the same
    operations as L. */
template <class L, int N>
struct LaneGroup
{
    L part[N];

    LaneGroup() noexcept = default;
    // Implicit on purpose: the friend operators below then accept a float operand, as in x * 0.5f,
    // by spreading it over every part.
    LaneGroup (float value) noexcept
    {
        for (auto& p : part)
            p = L (value);
    }
    // Makes a double constant a compile error instead of letting it narrow silently to float.
    LaneGroup (double) = delete;

    // Calls op with 0 to N - 1 in order and gathers the results. The default constructor need not
    // set the parts, so op must supply each one.
    template <class Op>
    static LaneGroup each (Op&& op) noexcept
    {
        LaneGroup result;
        for (int i = 0; i < N; ++i)
            result.part[i] = op (i);
        return result;
    }

    friend LaneGroup operator+ (LaneGroup a, LaneGroup b) noexcept
    {
        return each ([&] (int i) { return a.part[i] + b.part[i]; });
    }
    friend LaneGroup operator- (LaneGroup a, LaneGroup b) noexcept
    {
        return each ([&] (int i) { return a.part[i] - b.part[i]; });
    }
    friend LaneGroup operator* (LaneGroup a, LaneGroup b) noexcept
    {
        return each ([&] (int i) { return a.part[i] * b.part[i]; });
    }
    friend LaneGroup operator/ (LaneGroup a, LaneGroup b) noexcept
    {
        return each ([&] (int i) { return a.part[i] / b.part[i]; });
    }

    using PartMask = typename Traits<L>::Mask;
    // One mask of L's own kind per part, so that each part's selection gets the mask type it
    // expects.
    struct Mask
    {
        PartMask part[N];
        friend Mask operator| (Mask a, Mask b) noexcept
        {
            Mask result;
            for (int i = 0; i < N; ++i)
                result.part[i] = a.part[i] | b.part[i];
            return result;
        }
    };

    template <class Compare>
    static Mask compare (Compare&& cmp) noexcept
    {
        Mask result;
        for (int i = 0; i < N; ++i)
            result.part[i] = cmp (i);
        return result;
    }
    friend Mask operator<(LaneGroup a, LaneGroup b) noexcept
    {
        return compare ([&] (int i) { return a.part[i] < b.part[i]; });
    }
    friend Mask operator> (LaneGroup a, LaneGroup b) noexcept
    {
        return compare ([&] (int i) { return a.part[i] > b.part[i]; });
    }
    friend Mask operator>= (LaneGroup a, LaneGroup b) noexcept
    {
        return compare ([&] (int i) { return a.part[i] >= b.part[i]; });
    }
    friend Mask operator== (LaneGroup a, LaneGroup b) noexcept
    {
        return compare ([&] (int i) { return a.part[i] == b.part[i]; });
    }

    // The inner call picks the overload for L and its mask, so it does not recurse.
    friend LaneGroup select (Mask mask, LaneGroup a, LaneGroup b) noexcept
    {
        return each ([&] (int i) { return select (mask.part[i], a.part[i], b.part[i]); });
    }
    friend LaneGroup selectSeldom (Mask mask, LaneGroup a, LaneGroup b) noexcept
    {
        return select (mask, a, b);
    }
    // Whatever the mask holds, the kernel runs the optional work and relies on its selections to
    // keep the right lanes.
    friend bool mayHold (Mask) noexcept { return true; }
    friend bool any (Mask mask) noexcept
    {
        bool result = false;
        // Stops testing at the first part with a lane set.
        for (int i = 0; i < N; ++i)
            result = result || any (mask.part[i]);
        return result;
    }
    friend LaneGroup abs (LaneGroup a) noexcept
    {
        return each ([&] (int i) { return abs (a.part[i]); });
    }
    friend LaneGroup sine (LaneGroup x, int usedLanes) noexcept
    {
        constexpr int width = Traits<L>::width;
        // Each part is told how many used lanes remain from its own start. With four-lane parts
        // and usedLanes = 6, part 0 gets 6 and computes all four, part 1 gets 2; with usedLanes =
        // 3, part 1 becomes zeros without a sine call.
        return each ([&] (int i)
                     { return usedLanes > i * width ? sine (x.part[i], usedLanes - i * width) : L (0.0f); });
    }
};

template <class L, int N>
struct Traits<LaneGroup<L, N>>
{
    using Mask = typename LaneGroup<L, N>::Mask;
    static constexpr int width = N * Traits<L>::width;
    static LaneGroup<L, N> load (const float* p) noexcept
    {
        // Part i starts i widths in: with four-lane parts, part 1 reads from p + 4. The pointer
        // must meet the alignment L's own load needs, such as 16 bytes for SSE2.
        return LaneGroup<L, N>::each ([p] (int i) { return Traits<L>::load (p + i * Traits<L>::width); });
    }
    static void store (float* p, const LaneGroup<L, N>& value) noexcept
    {
        for (int i = 0; i < N; ++i)
            Traits<L>::store (p + i * Traits<L>::width, value.part[i]);
    }
    static void storeUnaligned (float* p, const LaneGroup<L, N>& value) noexcept
    {
        for (int i = 0; i < N; ++i)
            Traits<L>::storeUnaligned (p + i * Traits<L>::width, value.part[i]);
    }
};
} // namespace lane
} // namespace morvel
