#pragma once

#include "LadderLanes.h"

namespace morvel
{
/** A run of the reverb's tiles (four consecutive samples each) in which no line wraps, laid out for the
    vector kernel: every comb of both channels, then every all-pass of both channels, each line's slots of
    the run one after the other. The kernel takes each sample's operations in the order of the reverb's
    per-sample loop, so it gives its samples bit for bit. */
struct ReverbTiles
{
    static constexpr int tileLength = 4, numCombs = 8, numAllPasses = 4;
    static constexpr int numCombLines = 2 * numCombs, numLines = numCombLines + 2 * numAllPasses;

    /** The gains of a tile's samples, one entry per sample. */
    struct Gains
    {
        alignas (16) float damp[tileLength], undamped[tileLength], feedback[tileLength];
        alignas (16) float dry[tileLength], wet1[tileLength], wet2[tileLength];
    };

    float* slots[numLines]{}; ///< each line's first slot of the run
    int numTiles = 0;
    const Gains* gains = nullptr; ///< one per tile, or one for every tile when gainsPerTile is false
    bool gainsPerTile = false;
    float inputGain = 0.0f;
    float* left = nullptr; ///< the run's samples, replaced by the reverb's output
    float* right = nullptr;
    float combLast[2][numCombs]{}; ///< each comb's damped state, read and written back
};

/** Runs every tile of the run (lines at least a tile long, so that a tile's slots are all different). */
void processReverbTilesSse2 (ReverbTiles& tiles) noexcept;
void processReverbTilesAvx2 (ReverbTiles& tiles) noexcept;

inline void processReverbTiles (ReverbTiles& tiles, LaneIsa isa) noexcept
{
#if MORVEL_PORTABLE
    (void) tiles;
    (void) isa;
#else
    if (isa == LaneIsa::Avx2)
        processReverbTilesAvx2 (tiles);
    else
        processReverbTilesSse2 (tiles);
#endif
}
} // namespace morvel
