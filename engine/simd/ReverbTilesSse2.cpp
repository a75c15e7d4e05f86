#include "LaneSse2.h"
#include "ReverbTilesKernel.h"

namespace morvel
{
namespace
{
using lane::Sse2;
constexpr int tileLength = ReverbTiles::tileLength;

/** rows[j] lane t becomes rows[t] lane j. */
void transpose (Sse2 (&rows)[tileLength]) noexcept
{
    _MM_TRANSPOSE4_PS (rows[0].v, rows[1].v, rows[2].v, rows[3].v);
}

Sse2 loadTile (const float* p) noexcept
{
    return _mm_loadu_ps (p);
}

void storeTile (float* p, Sse2 value) noexcept
{
    _mm_storeu_ps (p, value.v);
}

/** One tile, each channel's eight combs side by side as two groups of four lanes (last[channel][group]). */
void processTile (float* const* slots, Sse2 (&last)[2][2], const ReverbTiles::Gains& gains, float gain,
                  float* left, float* right) noexcept
{
    const Sse2 dryLeft = loadTile (left), dryRight = loadTile (right);
    alignas (16) float input[tileLength];
    _mm_store_ps (input, ((dryLeft + dryRight) * gain).v);

    // Each comb's slots of a tile are read before any is written and are all different (the lines are at
    // least a tile long), so a tile reads what the sample-by-sample order reads; only the damped state
    // runs from sample to sample, one lane per comb.
    Sse2 out[2];
    for (int c = 0; c < 2; ++c)
    {
        out[c] = Sse2 (0.0f);
        for (int g = 0; g < 2; ++g)
        {
            float* const* combSlots = slots + c * 8 + g * tileLength;
            Sse2 rows[tileLength];
            for (int j = 0; j < tileLength; ++j)
            {
                rows[j] = loadTile (combSlots[j]);
                out[c] = out[c] + rows[j]; // the combs' outputs summed in comb order
            }
            transpose (rows);
            Sse2 state = last[c][g];
            for (int t = 0; t < tileLength; ++t)
            {
                state = (rows[t] * gains.undamped[t]) + (state * gains.damp[t]);
                state = state + 0.1f; // the framework's JUCE_UNDENORMALISE
                state = state - 0.1f;
                Sse2 temp = Sse2 (input[t]) + (state * gains.feedback[t]);
                temp = temp + 0.1f;
                temp = temp - 0.1f;
                rows[t] = temp;
            }
            last[c][g] = state;
            transpose (rows);
            for (int j = 0; j < tileLength; ++j)
                storeTile (combSlots[j], rows[j]);
        }

        // An all-pass reads its slots a whole line behind its writes: four samples at once.
        for (int k = 0; k < 4; ++k)
        {
            float* allPassSlots = slots[ReverbTiles::numCombLines + c * 4 + k];
            const Sse2 buffered = loadTile (allPassSlots);
            Sse2 temp = out[c] + (buffered * 0.5f);
            temp = temp + 0.1f;
            temp = temp - 0.1f;
            storeTile (allPassSlots, temp);
            out[c] = buffered - out[c];
        }
    }

    const Sse2 dry = _mm_load_ps (gains.dry), wet1 = _mm_load_ps (gains.wet1),
               wet2 = _mm_load_ps (gains.wet2);
    storeTile (left, out[0] * wet1 + out[1] * wet2 + dryLeft * dry);
    storeTile (right, out[1] * wet1 + out[0] * wet2 + dryRight * dry);
}
} // namespace

void processReverbTilesSse2 (ReverbTiles& tiles) noexcept
{
    static_assert (ReverbTiles::numCombs == 8 && ReverbTiles::numAllPasses == 4 && tileLength == 4);
    Sse2 last[2][2];
    for (int c = 0; c < 2; ++c)
        for (int g = 0; g < 2; ++g)
            last[c][g] = loadTile (tiles.combLast[c] + g * tileLength);
    reverb_tiles_kernel::forEachTile (
        tiles, [&] (float* const* slots, const ReverbTiles::Gains& gains, float* left, float* right)
        { processTile (slots, last, gains, tiles.inputGain, left, right); });
    for (int c = 0; c < 2; ++c)
        for (int g = 0; g < 2; ++g)
            storeTile (tiles.combLast[c] + g * tileLength, last[c][g]);
}
} // namespace morvel
