#pragma once

#include "VoiceSetup.h"

#include "../simd/LadderLanes.h"
#include "../simd/LaneIsa.h"
#include "../simd/LoneVoiceFrames.h"
#include "../simd/OscillatorLadderLanes.h"
#include "../simd/OscillatorLanes.h"
#include "LadderFilter.h"
#include "Voice.h"

#include <cstdint>

namespace morvel
{
/** Renders every active voice of a sub-block with the result of calling Voice::render on each in index
    order, sample for sample: the voices' envelopes and oscillators run one voice per vector lane with the
    voice render's operations (the shared noise generator's values are drawn up front in the order the
    voices would draw them), their ladder channels run in vector lanes, and the outputs are added into the
    mix voice by voice in index order, so that every sum is formed in the same order. */
class VoiceLanes
{
public:
    VoiceLanes() noexcept : isa (bestLaneIsa()) {}

    /** The lane type: the widest available unless set narrower. */
    void setIsa (LaneIsa newIsa) noexcept
    {
        const LaneIsa best = bestLaneIsa();
        isa = (int) newIsa > (int) best ? best : newIsa;
    }

    /** Adds ctx.numSamples samples of every active voice to left and right. */
    void render (Voice* voices, int numVoices, float* left, float* right, const VoiceRenderContext& ctx,
                 uint32_t& noiseSeed) noexcept;

private:
    static constexpr int maxVoices = OscillatorLanes::maxLanes;
    static_assert (2 * maxVoices <= LadderLanes::maxLanes);

    /** Values of a sub-block that are the same for every voice. */
    struct SharedSetup
    {
        voice_setup::TuningRatios ratios;
        float feedback, accentFeedback;
        bool unison;
    };

    /** The shared values, their powers remembered while their inputs stay the same. */
    SharedSetup sharedSetup (const VoiceRenderContext& ctx) noexcept;

    /** One voice's part of the sub-block. */
    struct VoicePlan
    {
        Voice* voice = nullptr;
        int leftLane = 0, rightLane = 0;
    };

    /** Glide and the set-up of one voice (lane), once per sub-block. */
    void prepareVoice (int index, const SharedSetup& shared, const VoiceRenderContext& ctx,
                       LadderExponentials& voiceExponentials) noexcept;

    LaneIsa isa;
    OscillatorLanes oscillators;
    LadderLanes ladder;
    LoneVoiceFrames loneVoiceFrames;
    BitwiseMemo<6, voice_setup::TuningRatios> tuning;
    struct Feedbacks
    {
        float plain = 0.0f, accented = 0.0f;
    };
    BitwiseMemo<2, Feedbacks> feedbacks;
    LadderExponentials exponentials[maxVoices]; ///< by voice index
    VoicePlan plans[maxVoices];
};
} // namespace morvel
