#pragma once

#include "../EngineChoices.h"
#include "../voice/LadderResponse.h"
#include "../voice/LadderState.h"
#include "LaneIsa.h"

namespace morvel
{
/** The ladders of one sub-block laid out lane by lane (one lane per voice channel), so that independent
    channels run side by side in vector registers. The lanes run the voice's own ladder kernel over a
    vector lane type, so each lane's output is bit-identical to processLadder. */
struct LadderLanes
{
    static constexpr int maxLanes = 16;   ///< eight voices, two channels each under unison
    static constexpr int maxSamples = 16; ///< the engine's longest sub-block

    int numLanes = 0;        ///< lanes in use; lanes up to the next multiple of the vector width are padding
    int numSamples = 0;      ///< samples of this sub-block
    LadderResponse response; ///< shared by every lane

    alignas (32) float g[maxLanes]{};
    alignas (32) float k[maxLanes]{};
    alignas (32) float y1[maxLanes]{};
    alignas (32) float y2[maxLanes]{};
    alignas (32) float y3[maxLanes]{};
    alignas (32) float y4[maxLanes]{};
    alignas (32) float t1[maxLanes]{};
    alignas (32) float t2[maxLanes]{};
    alignas (32) float t3[maxLanes]{};
    alignas (32) float t4[maxLanes]{};
    alignas (32) float lastInput[maxLanes]{};
    alignas (32) float outputGain[maxLanes]{};
    alignas (32) float input[maxSamples][maxLanes]{};  ///< ladder input per sample and lane
    alignas (32) float weight[maxSamples][maxLanes]{}; ///< the voice's envelope times amplitude
    /** weight x (ladder output x outputGain) per sample and lane: the channel's contribution to the mix. */
    alignas (32) float output[maxSamples][maxLanes]{};

    /** Puts a channel's state and coefficients into a lane. */
    void load (int index, const LadderState& s, float laneG, float laneK, float laneOutputGain) noexcept
    {
        g[index] = laneG;
        k[index] = laneK;
        outputGain[index] = laneOutputGain;
        lane::forEachLadderField (*this, s, [index] (float* row, float value) { row[index] = value; });
    }

    /** Gives a lane's state back to its channel. */
    void store (int index, LadderState& s) const noexcept
    {
        lane::forEachLadderField (s, *this, [index] (float& value, const float* row) { value = row[index]; });
    }

    /** Zeroes the lanes from numLanes up to the end of the widest vector they fill, so padding lanes compute
        harmless zeros. */
    void clearPadding() noexcept;
};

/** Runs numSamples samples of every lane on plain float (the portable build; see OscillatorLanes.h).
    Padding lanes must be cleared first. */
void processLadderLanesFloat (LadderLanes& lanes) noexcept;
} // namespace morvel
