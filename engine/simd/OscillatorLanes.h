#pragma once

#include "../voice/VoiceLaneState.h"
#include "LaneIsa.h"

namespace morvel
{
/** The per-sample part of the voices of one sub-block laid out one lane per voice: both envelopes, the
    oscillators, sub and noise and the mix into the ladder inputs. The lanes run the voice's own kernel
    (lane::voiceFrame) over a vector lane type, so each lane takes the float operations of the voice's own
    render in the same order. */
struct OscillatorLanes
{
    static constexpr int maxLanes = 8;    ///< one per voice
    static constexpr int maxSamples = 16; ///< the engine's longest sub-block

    int numLanes = 0;   ///< voices in use; lanes up to the next multiple of the vector width are padding
    int numSamples = 0; ///< samples of this sub-block

    VoiceFrameSettings settings; ///< the same for every voice of the sub-block

    // Per voice: phases and envelope state (read and written back), increments and input gain.
    alignas (32) float osc1Phase[maxLanes]{};
    alignas (32) float osc1UpPhase[maxLanes]{};
    alignas (32) float osc1DownPhase[maxLanes]{};
    alignas (32) float osc2Phase[maxLanes]{};
    alignas (32) float osc2UpPhase[maxLanes]{};
    alignas (32) float osc2DownPhase[maxLanes]{};
    alignas (32) float osc3Phase[maxLanes]{};
    alignas (32) float subPhase[maxLanes]{};
    alignas (32) float ampStage[maxLanes]{}; ///< EnvStage as a float
    alignas (32) float ampLevel[maxLanes]{};
    alignas (32) float filterStage[maxLanes]{};
    alignas (32) float filterLevel[maxLanes]{};
    alignas (32) float dt1[maxLanes]{};
    alignas (32) float dt1Up[maxLanes]{};
    alignas (32) float dt1Down[maxLanes]{};
    alignas (32) float dt2[maxLanes]{};
    alignas (32) float dt2Up[maxLanes]{};
    alignas (32) float dt2Down[maxLanes]{};
    alignas (32) float dt3[maxLanes]{};
    alignas (32) float dtSub[maxLanes]{};
    alignas (32) float inputGain[maxLanes]{};
    alignas (32) float amplitude[maxLanes]{};

    alignas (32) float noise[maxSamples][maxLanes]{}; ///< the generator's values in the voices' own order

    // Results per sample and voice.
    alignas (32) float weight[maxSamples][maxLanes]{}; ///< amplitude envelope output x amplitude
    alignas (32) float leftInput[maxSamples][maxLanes]{};
    alignas (32) float rightInput[maxSamples][maxLanes]{}; ///< written only under unison

    /** Gives the lanes from numLanes up to the end harmless values (finite increments, no gain). */
    void clearPadding() noexcept;
};

/** Runs numSamples samples of every lane on plain float, one voice at a time (the portable build; the
    vector lanes run these lanes together with the ladder's, processOscillatorLadderLanes). Padding lanes
    must be cleared first. */
void processOscillatorLanesFloat (OscillatorLanes& lanes) noexcept;
} // namespace morvel
