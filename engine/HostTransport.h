#pragma once

namespace morvel
{
/** The host's transport as the engine sees it for one block. */
struct HostTransport
{
    bool hasTempo = false;
    bool hasPosition = false;
    bool isPlaying = false;
    double bpm = 120.0;       ///< host tempo when hasTempo
    double ppqPosition = 0.0; ///< quarter notes at the block start when hasPosition
};
} // namespace morvel
