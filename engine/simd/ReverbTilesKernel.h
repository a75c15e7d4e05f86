#pragma once

// Included only by the per-instruction-set sources; see the note in LaneAvx2.h on what such a source may
// hold (everything here is internal to the source that includes it).

#include "ReverbTiles.h"

namespace morvel
{
namespace reverb_tiles_kernel
{
namespace
{
/** tile (slots, gains, left, right) for every tile of the run, slots[j] being line j's slots of the tile.
 */
template <class Tile>
inline void forEachTile (const ReverbTiles& tiles, Tile&& tile) noexcept
{
    constexpr int length = ReverbTiles::tileLength;
    for (int t = 0; t < tiles.numTiles; ++t)
    {
        float* slots[ReverbTiles::numLines];
        for (int j = 0; j < ReverbTiles::numLines; ++j)
            slots[j] = tiles.slots[j] + t * length;
        tile (slots, tiles.gains[tiles.gainsPerTile ? t : 0], tiles.left + t * length,
              tiles.right + t * length);
    }
}
} // namespace
} // namespace reverb_tiles_kernel
} // namespace morvel
