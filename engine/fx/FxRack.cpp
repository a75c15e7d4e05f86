#include "FxRack.h"

#include "Fuzz.h"
#include "MasterLimiter.h"
#include "Overdrive.h"
#include "TubeStage.h"

#include <algorithm>
#include <cmath>

FxRack::FxRack() = default;

void FxRack::prepare (double sampleRate)
{
    tubeDc = {};
    masterGain = -1.0f;
    driveDc = {};
    delay.prepare (sampleRate);
    reverb.setSampleRate (sampleRate);
    reverb.reset();
}

void FxRack::process (const float* mixLeft, const float* mixRight, juce::AudioBuffer<float>& output,
                      int numSamples, const EngineParams& params, const HostTransport& transport) noexcept
{
    const TubeStage tube (params);
    const Overdrive overdrive (params);
    const Fuzz fuzz (params);
    const float delayTarget = delayTargetSeconds (params, transport);
    const float feedback = params.fx_dly_fb;
    const float delayMix = params.fx_dly_mix;

    const int numChannels = output.getNumChannels();
    float* outLeft = numChannels > 0 ? output.getWritePointer (0) : nullptr;
    float* outRight = numChannels > 1 ? output.getWritePointer (1) : nullptr;

    float tubeMax = 0.0f;
    for (int i = 0; i < numSamples; ++i)
    {
        float left = tube.process (mixLeft[i], tubeDc[0]);
        float right = tube.process (mixRight[i], tubeDc[1]);
        tubeMax = std::max (tubeMax, std::fabs (left));

        if (params.fx_od_on)
        {
            left = overdrive.process (left, odState[0]);
            right = overdrive.process (right, odState[1]);
        }
        if (params.fx_fuzz_on)
        {
            left = fuzz.process (left);
            right = fuzz.process (right);
        }
        if (params.fx_od_on || params.fx_fuzz_on)
        {
            left = driveDc[0].process (left);
            right = driveDc[1].process (right);
        }
        if (params.fx_dly_on)
            delay.process (left, right, delayTarget, feedback, delayMix);
        else
            delay.advanceSilently();

        if (outLeft != nullptr)
            outLeft[i] = left;
        if (outRight != nullptr)
            outRight[i] = right;
    }

    if (params.fx_rev_on && numChannels >= 2)
        applyReverb (output, numSamples, params);

    const float peak = numChannels > 0 ? applyMaster (output, numSamples, params) : 0.0f;

    const float glowTarget = std::min (1.0f, (0.35f + 0.65f * params.tube_drive) * tubeMax);
    tubeGlow.store (0.85f * tubeGlow.load() + 0.15f * glowTarget);
    outputPeak.store (std::max (0.92f * outputPeak.load(), peak));
}

void FxRack::applyReverb (juce::AudioBuffer<float>& output, int numSamples,
                          const EngineParams& params) noexcept
{
    juce::Reverb::Parameters reverbParams;
    reverbParams.roomSize = 0.25f + 0.7f * params.fx_rev_size;
    reverbParams.damping = params.fx_rev_damp;
    reverbParams.wetLevel = 0.33f * params.fx_rev_mix;
    reverbParams.dryLevel = 0.5f;
    reverbParams.width = 1.0f;
    reverbParams.freezeMode = 0.0f;
    reverb.setParameters (reverbParams);
    reverb.processStereo (output.getWritePointer (0), output.getWritePointer (1), numSamples);
}

float FxRack::applyMaster (juce::AudioBuffer<float>& output, int numSamples,
                           const EngineParams& params) noexcept
{
    const float target = 1.4f * params.master_vol;
    if (masterGain < 0.0f)
        masterGain = target;

    float* left = output.getWritePointer (0);
    float* right = output.getNumChannels() > 1 ? output.getWritePointer (1) : nullptr;
    int writeIndex = scopeWriteIndex.load (std::memory_order_relaxed);
    float peak = 0.0f;
    for (int i = 0; i < numSamples; ++i)
    {
        masterGain += (target - masterGain) * 0.01f;
        left[i] = master_limiter::limit (left[i] * masterGain);
        if (right != nullptr)
            right[i] = master_limiter::limit (right[i] * masterGain);

        peak = std::max (peak, std::fabs (left[i]));
        scopeRing[(size_t) writeIndex].store (left[i], std::memory_order_relaxed);
        writeIndex = (writeIndex + 1) % scopeSize;
        scopeWriteIndex.store (writeIndex);
    }
    return peak;
}
