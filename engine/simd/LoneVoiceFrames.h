#pragma once

#include "../voice/VoiceLaneState.h"
#include "LaneIsa.h"

namespace morvel
{
/** The oscillators of one voice sounding alone, consecutive samples side by side in the lanes: the phases
    run sample by sample first (they depend on the sample before), then the waves, the sub, the noise and
    the mix into the ladder inputs run a vector of samples at a time with the voice kernel's operations
    (lane::mixVoiceInputs), so that each sample takes the float operations of the voice's own render. */
struct LoneVoiceFrames
{
    static constexpr int maxSamples = 16; ///< the engine's longest sub-block; a multiple of every width

    int numSamples = 0;
    VoiceFrameSettings settings;
    lane::PhaseIncrements<float> increments;
    float inputGain = 0.0f;

    // Per sample, the phases after the sample's step; samples from numSamples on hold finite leftovers.
    alignas (32) float osc1Phase[maxSamples]{};
    alignas (32) float osc1UpPhase[maxSamples]{};
    alignas (32) float osc1DownPhase[maxSamples]{};
    alignas (32) float osc2Phase[maxSamples]{};
    alignas (32) float osc2UpPhase[maxSamples]{};
    alignas (32) float osc2DownPhase[maxSamples]{};
    alignas (32) float osc3Phase[maxSamples]{};
    alignas (32) float subPhase[maxSamples]{};
    alignas (32) float noise[maxSamples]{}; ///< the generator's values, drawn only when the noise is on

    // Results per sample.
    alignas (32) float leftInput[maxSamples]{};
    alignas (32) float rightInput[maxSamples]{}; ///< written only under unison
};

/** Mixes numSamples samples into the ladder inputs. */
void processLoneVoiceFramesFloat (LoneVoiceFrames& frames) noexcept;
void processLoneVoiceFramesSse2 (LoneVoiceFrames& frames) noexcept;
void processLoneVoiceFramesAvx2 (LoneVoiceFrames& frames) noexcept;

inline void processLoneVoiceFrames (LoneVoiceFrames& frames, LaneIsa isa) noexcept
{
#if MORVEL_PORTABLE
    (void) isa;
    processLoneVoiceFramesFloat (frames);
#else
    switch (isa)
    {
    case LaneIsa::Avx2:
        processLoneVoiceFramesAvx2 (frames);
        break;
    case LaneIsa::Sse2:
        processLoneVoiceFramesSse2 (frames);
        break;
    case LaneIsa::Float:
        processLoneVoiceFramesFloat (frames);
        break;
    }
#endif
}
} // namespace morvel
