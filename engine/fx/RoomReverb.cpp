#include "RoomReverb.h"

#include <cstring>

namespace
{
bool isFrozen (float freezeMode) noexcept
{
    return freezeMode >= 0.5f;
}

bool isPositiveZero (float x) noexcept
{
    uint32_t bits = 0;
    std::memcpy (&bits, &x, sizeof bits);
    return bits == 0;
}
} // namespace

RoomReverb::RoomReverb()
{
    setParameters (juce::Reverb::Parameters());
    setSampleRate (44100.0);
}

void RoomReverb::Line::setSize (int size)
{
    // The framework's filters divide by their length; an absurdly low rate gets one-sample lines instead.
    size = std::max (1, size);
    if (size != (int) buffer.size())
    {
        index = 0;
        buffer.assign ((size_t) size, 0.0f);
    }
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}

bool RoomReverb::Line::holdsOnlyZeros() const noexcept
{
    uint32_t bits = 0;
    for (const float x : buffer)
    {
        uint32_t b = 0;
        std::memcpy (&b, &x, sizeof b);
        bits |= b;
    }
    return bits == 0;
}

float RoomReverb::Comb::process (float input, float damp, float feedbackLevel) noexcept
{
    const float output = current();
    last = (output * (1.0f - damp)) + (last * damp);
    JUCE_UNDENORMALISE (last);

    float temp = input + (last * feedbackLevel);
    JUCE_UNDENORMALISE (temp);
    current() = temp;
    advance();
    return output;
}

float RoomReverb::AllPass::process (float input) noexcept
{
    const float bufferedValue = current();
    float temp = input + (bufferedValue * 0.5f);
    JUCE_UNDENORMALISE (temp);
    current() = temp;
    advance();
    return bufferedValue - input;
}

void RoomReverb::setParameters (const juce::Reverb::Parameters& newParameters) noexcept
{
    const float wetScaleFactor = 3.0f;
    const float dryScaleFactor = 2.0f;

    const float wet = newParameters.wetLevel * wetScaleFactor;
    dryGain.setTargetValue (newParameters.dryLevel * dryScaleFactor);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));

    gain = isFrozen (newParameters.freezeMode) ? 0.0f : 0.015f;
    parameters = newParameters;
    updateDamping();
}

void RoomReverb::updateDamping() noexcept
{
    const float roomScaleFactor = 0.28f;
    const float roomOffset = 0.7f;
    const float dampScaleFactor = 0.4f;

    if (isFrozen (parameters.freezeMode))
    {
        damping.setTargetValue (0.0f);
        feedback.setTargetValue (1.0f);
    }
    else
    {
        damping.setTargetValue (parameters.damping * dampScaleFactor);
        feedback.setTargetValue (parameters.roomSize * roomScaleFactor + roomOffset);
    }
}

void RoomReverb::setSampleRate (double sampleRate)
{
    static const short combTunings[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617}; // at 44100 Hz
    static const short allPassTunings[] = {556, 441, 341, 225};
    const int stereoSpread = 23;
    const int intSampleRate = (int) sampleRate;

    for (size_t i = 0; i < (size_t) numCombs; ++i)
    {
        comb[0][i].setSize ((intSampleRate * combTunings[i]) / 44100);
        comb[1][i].setSize ((intSampleRate * (combTunings[i] + stereoSpread)) / 44100);
        comb[0][i].last = comb[1][i].last = 0.0f;
    }
    for (size_t i = 0; i < (size_t) numAllPasses; ++i)
    {
        allPass[0][i].setSize ((intSampleRate * allPassTunings[i]) / 44100);
        allPass[1][i].setSize ((intSampleRate * (allPassTunings[i] + stereoSpread)) / 44100);
    }

    const double smoothTime = 0.01;
    damping.reset (sampleRate, smoothTime);
    feedback.reset (sampleRate, smoothTime);
    dryGain.reset (sampleRate, smoothTime);
    wetGain1.reset (sampleRate, smoothTime);
    wetGain2.reset (sampleRate, smoothTime);
}

void RoomReverb::reset() noexcept
{
    for (auto& channel : comb)
        for (auto& c : channel)
        {
            c.last = 0.0f;
            std::fill (c.buffer.begin(), c.buffer.end(), 0.0f);
        }
    for (auto& channel : allPass)
        for (auto& a : channel)
            std::fill (a.buffer.begin(), a.buffer.end(), 0.0f);
}

void RoomReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float input = (left[i] + right[i]) * gain;
        float outL = 0, outR = 0;

        const float damp = damping.getNextValue();
        const float feedbck = feedback.getNextValue();

        for (size_t j = 0; j < (size_t) numCombs; ++j)
        {
            outL += comb[0][j].process (input, damp, feedbck);
            outR += comb[1][j].process (input, damp, feedbck);
        }

        for (size_t j = 0; j < (size_t) numAllPasses; ++j)
        {
            outL = allPass[0][j].process (outL);
            outR = allPass[1][j].process (outR);
        }

        const float dry = dryGain.getNextValue();
        const float wet1 = wetGain1.getNextValue();
        const float wet2 = wetGain2.getNextValue();

        left[i] = outL * wet1 + outR * wet2 + left[i] * dry;
        right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
    }
}

bool RoomReverb::isSmoothing() const noexcept
{
    for (const auto* smoothed : {&damping, &feedback, &dryGain, &wetGain1, &wetGain2})
        if (smoothed->isSmoothing())
            return true;
    return false;
}

bool RoomReverb::isSilent() const noexcept
{
    if (isSmoothing())
        return false;
    for (const auto& channel : comb)
        for (const auto& c : channel)
            if (!isPositiveZero (c.last) || !c.holdsOnlyZeros())
                return false;
    for (const auto& channel : allPass)
        for (const auto& a : channel)
            if (!a.holdsOnlyZeros())
                return false;
    return true;
}

void RoomReverb::skipSilence (int numSamples) noexcept
{
    for (auto& channel : comb)
        for (auto& c : channel)
            c.index = (int) (((int64_t) c.index + numSamples) % (int64_t) c.buffer.size());
    for (auto& channel : allPass)
        for (auto& a : channel)
            a.index = (int) (((int64_t) a.index + numSamples) % (int64_t) a.buffer.size());
}
