#pragma once

#include "../simd/LadderLanes.h"
#include "Voice.h"

#include <cstdint>

/** Renders every active voice of a sub-block with the result of calling Voice::render on each in index
    order, sample for sample: each voice's envelopes, oscillators and noise run as in the voice's own
    render (the shared noise generator advances in the same order), its ladder channels run in vector
    lanes beside the other voices', and the outputs are added into the mix voice by voice in index order,
    so that every sum is formed in the same order. */
class VoiceLanes
{
public:
    VoiceLanes() noexcept : isa (bestLaneIsa()) {}

    /** The instruction set of the ladder lanes: the widest available unless set narrower. */
    void setIsa (LaneIsa newIsa) noexcept { isa = newIsa == LaneIsa::Avx2 ? bestLaneIsa() : newIsa; }
    LaneIsa getIsa() const noexcept { return isa; }

    /** Adds ctx.numSamples samples of every active voice to left and right. */
    void render (Voice* voices, int numVoices, float* left, float* right, const VoiceRenderContext& ctx,
                 uint32_t& noiseSeed) noexcept;

private:
    static constexpr int maxVoices = LadderLanes::maxLanes / 2;

    /** Values of a sub-block that are the same for every voice. */
    struct SharedSetup
    {
        float osc1Ratio, osc2Ratio, osc3Ratio, detuneRatio;
        float feedback, accentFeedback;
        bool unison;
    };

    /** One voice's part of the sub-block. */
    struct VoicePlan
    {
        Voice* voice = nullptr;
        int leftLane = 0, rightLane = 0;
        float amplitude = 0.0f;
        float outputGain = 1.0f;
    };

    void prepareVoice (VoicePlan& plan, const SharedSetup& shared, const VoiceRenderContext& ctx,
                       uint32_t& noiseSeed) noexcept;

    LaneIsa isa;
    LadderLanes ladder;
    VoicePlan plans[maxVoices];
    float envelope[maxVoices][LadderLanes::maxSamples]{};
};
