// Compiled with -mavx2 (and without -mfma): called only where the processor reports AVX2.

#include "LaneAvx2.h"
#include "ReverbTilesKernel.h"

namespace morvel
{
namespace
{
using lane::Avx2;
constexpr int tileLength = ReverbTiles::tileLength;

/** The left channel's line in the lower half, the right channel's in the upper. */
Avx2 loadPair (const float* left, const float* right) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (left)), _mm_loadu_ps (right), 1);
}

void storePair (float* left, float* right, Avx2 value) noexcept
{
    _mm_storeu_ps (left, _mm256_castps256_ps128 (value.v));
    _mm_storeu_ps (right, _mm256_extractf128_ps (value.v, 1));
}

/** Four values, the same in both halves. */
Avx2 inBothHalves (const float* values) noexcept
{
    return _mm256_broadcast_ps (reinterpret_cast<const __m128*> (values));
}

/** In each half on its own: rows[j] lane t becomes rows[t] lane j. */
void transposeHalves (Avx2 (&rows)[tileLength]) noexcept
{
    const __m256 t0 = _mm256_unpacklo_ps (rows[0].v, rows[1].v),
                 t1 = _mm256_unpacklo_ps (rows[2].v, rows[3].v);
    const __m256 t2 = _mm256_unpackhi_ps (rows[0].v, rows[1].v),
                 t3 = _mm256_unpackhi_ps (rows[2].v, rows[3].v);
    const auto low = [] (__m256 a, __m256 b)
    { return _mm256_castpd_ps (_mm256_unpacklo_pd (_mm256_castps_pd (a), _mm256_castps_pd (b))); };
    const auto high = [] (__m256 a, __m256 b)
    { return _mm256_castpd_ps (_mm256_unpackhi_pd (_mm256_castps_pd (a), _mm256_castps_pd (b))); };
    rows[0] = low (t0, t1);
    rows[1] = high (t0, t1);
    rows[2] = low (t2, t3);
    rows[3] = high (t2, t3);
}

/** One tile with both channels side by side: the lower half of every vector is the left channel's, the
    upper half the right channel's; each channel's eight combs are two groups of four lanes (last[group]).
    Every lane takes the operations of the four-lane kernel. */
void processTile (float* const* slots, Avx2 (&last)[2], const ReverbTiles::Gains& gains, float gain,
                  float* left, float* right) noexcept
{
    const __m128 dryLeft = _mm_loadu_ps (left), dryRight = _mm_loadu_ps (right);
    alignas (16) float input[tileLength];
    _mm_store_ps (input, _mm_mul_ps (_mm_add_ps (dryLeft, dryRight), _mm_set1_ps (gain)));

    constexpr int rightCombs = ReverbTiles::numCombs;
    Avx2 out (0.0f);
    for (int g = 0; g < 2; ++g)
    {
        float* const* combSlots = slots + g * tileLength;
        Avx2 rows[tileLength];
        for (int j = 0; j < tileLength; ++j)
        {
            rows[j] = loadPair (combSlots[j], combSlots[rightCombs + j]);
            out = out + rows[j]; // the combs' outputs summed in comb order
        }
        transposeHalves (rows);
        Avx2 state = last[g];
        for (int t = 0; t < tileLength; ++t)
        {
            state = (rows[t] * gains.undamped[t]) + (state * gains.damp[t]);
            state = state + 0.1f; // the framework's JUCE_UNDENORMALISE
            state = state - 0.1f;
            Avx2 temp = Avx2 (input[t]) + (state * gains.feedback[t]);
            temp = temp + 0.1f;
            temp = temp - 0.1f;
            rows[t] = temp;
        }
        last[g] = state;
        transposeHalves (rows);
        for (int j = 0; j < tileLength; ++j)
            storePair (combSlots[j], combSlots[rightCombs + j], rows[j]);
    }

    constexpr int rightAllPasses = ReverbTiles::numAllPasses;
    for (int k = 0; k < ReverbTiles::numAllPasses; ++k)
    {
        float* leftSlots = slots[ReverbTiles::numCombLines + k];
        float* rightSlots = slots[ReverbTiles::numCombLines + rightAllPasses + k];
        const Avx2 buffered = loadPair (leftSlots, rightSlots);
        Avx2 temp = out + (buffered * 0.5f);
        temp = temp + 0.1f;
        temp = temp - 0.1f;
        storePair (leftSlots, rightSlots, temp);
        out = buffered - out;
    }

    // Left: outL x wet1 + outR x wet2 + dry; right: outR x wet1 + outL x wet2 + dry.
    const Avx2 crossed = _mm256_permute2f128_ps (out.v, out.v, 1);
    const Avx2 dry = _mm256_insertf128_ps (_mm256_castps128_ps256 (dryLeft), dryRight, 1);
    storePair (left, right,
               out * inBothHalves (gains.wet1) + crossed * inBothHalves (gains.wet2) +
                   dry * inBothHalves (gains.dry));
}
} // namespace

void processReverbTilesAvx2 (ReverbTiles& tiles) noexcept
{
    static_assert (ReverbTiles::numCombs == 8 && ReverbTiles::numAllPasses == 4 && tileLength == 4);
    Avx2 last[2];
    for (int g = 0; g < 2; ++g)
        last[g] = loadPair (tiles.combLast[0] + g * tileLength, tiles.combLast[1] + g * tileLength);
    reverb_tiles_kernel::forEachTile (
        tiles, [&] (float* const* slots, const ReverbTiles::Gains& gains, float* left, float* right)
        { processTile (slots, last, gains, tiles.inputGain, left, right); });
    for (int g = 0; g < 2; ++g)
        storePair (tiles.combLast[0] + g * tileLength, tiles.combLast[1] + g * tileLength, last[g]);
}
} // namespace morvel
