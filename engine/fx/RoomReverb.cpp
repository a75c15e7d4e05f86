#include "RoomReverb.h"

#include <cstring>

#if !MORVEL_PORTABLE
#include "../simd/LaneSse2.h"
#endif

namespace
{
constexpr int tileLength = 4;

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

    linesHoldATile = true;
    for (const auto& channel : comb)
        for (const auto& c : channel)
            linesHoldATile = linesHoldATile && (int) c.buffer.size() >= tileLength;
    for (const auto& channel : allPass)
        for (const auto& a : channel)
            linesHoldATile = linesHoldATile && (int) a.buffer.size() >= tileLength;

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
    const int tiled = linesHoldATile ? processTiles (left, right, numSamples) : 0;
    for (int i = tiled; i < numSamples; ++i)
        processSample (left[i], right[i]);
}

void RoomReverb::processStereoSampleBySample (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        processSample (left[i], right[i]);
}

void RoomReverb::processSample (float& left, float& right) noexcept
{
    const float input = (left + right) * gain;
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

    const float dryLeft = left, dryRight = right;
    left = outL * wet1 + outR * wet2 + dryLeft * dry;
    right = outR * wet1 + outL * wet2 + dryRight * dry;
}

#if MORVEL_PORTABLE
int RoomReverb::processTiles (float*, float*, int) noexcept
{
    return 0;
}
#else
namespace
{
/** A line's next tileLength slots: in place when they do not wrap, else gathered into staging (and
    scattered back by putTile). */
float* tileOf (std::vector<float>& buffer, int index, float* staging) noexcept
{
    const int size = (int) buffer.size();
    if (index + tileLength <= size)
        return buffer.data() + index;
    for (int t = 0, slot = index; t < tileLength; ++t, slot = slot + 1 == size ? 0 : slot + 1)
        staging[t] = buffer[(size_t) slot];
    return staging;
}

void putTile (std::vector<float>& buffer, int index, const float* tile) noexcept
{
    const int size = (int) buffer.size();
    if (tile == buffer.data() + index)
        return;
    for (int t = 0, slot = index; t < tileLength; ++t, slot = slot + 1 == size ? 0 : slot + 1)
        buffer[(size_t) slot] = tile[t];
}

int advancedByATile (int index, int size) noexcept
{
    index += tileLength;
    return index >= size ? index - size : index;
}

/** rows[j] lane t becomes rows[t] lane j. */
void transpose (lane::Sse2 (&rows)[tileLength]) noexcept
{
    _MM_TRANSPOSE4_PS (rows[0].v, rows[1].v, rows[2].v, rows[3].v);
}

lane::Sse2 loadTile (const float* p) noexcept
{
    return _mm_loadu_ps (p);
}

void storeTile (float* p, lane::Sse2 value) noexcept
{
    _mm_storeu_ps (p, value.v);
}
} // namespace

int RoomReverb::processTiles (float* left, float* right, int numSamples) noexcept
{
    using lane::Sse2;
    static_assert (numCombs % tileLength == 0);
    constexpr int groups = numCombs / tileLength;

    // Each comb's slots of a tile are read before any is written and are all different (the lines are at
    // least a tile long), so a tile reads what the sample-by-sample order reads; only the damped state
    // runs from sample to sample, one lane per comb.
    Sse2 last[numChannels][groups];
    for (size_t c = 0; c < (size_t) numChannels; ++c)
        for (size_t g = 0; g < (size_t) groups; ++g)
        {
            alignas (16) float values[tileLength];
            for (size_t j = 0; j < (size_t) tileLength; ++j)
                values[j] = comb[c][g * tileLength + j].last;
            last[c][g] = _mm_load_ps (values);
        }

    int start = 0;
    for (; start + tileLength <= numSamples; start += tileLength)
    {
        alignas (16) float damp[tileLength], undamped[tileLength], feedbackLevel[tileLength];
        alignas (16) float dry[tileLength], wet1[tileLength], wet2[tileLength], input[tileLength];
        for (int t = 0; t < tileLength; ++t)
        {
            damp[t] = damping.getNextValue();
            undamped[t] = 1.0f - damp[t];
            feedbackLevel[t] = feedback.getNextValue();
            dry[t] = dryGain.getNextValue();
            wet1[t] = wetGain1.getNextValue();
            wet2[t] = wetGain2.getNextValue();
        }
        const Sse2 dryLeft = loadTile (left + start), dryRight = loadTile (right + start);
        _mm_store_ps (input, ((dryLeft + dryRight) * gain).v);

        Sse2 out[numChannels];
        for (size_t c = 0; c < (size_t) numChannels; ++c)
        {
            out[c] = Sse2 (0.0f);
            for (size_t g = 0; g < (size_t) groups; ++g)
            {
                alignas (16) float staging[tileLength][tileLength];
                float* slots[tileLength];
                Sse2 rows[tileLength];
                for (size_t j = 0; j < (size_t) tileLength; ++j)
                {
                    auto& line = comb[c][g * tileLength + j];
                    slots[j] = tileOf (line.buffer, line.index, staging[j]);
                    rows[j] = loadTile (slots[j]);
                    out[c] = out[c] + rows[j]; // the combs' outputs summed in comb order
                }
                transpose (rows);
                Sse2 state = last[c][g];
                for (size_t t = 0; t < (size_t) tileLength; ++t)
                {
                    state = (rows[t] * undamped[t]) + (state * damp[t]);
                    state = state + 0.1f; // the framework's JUCE_UNDENORMALISE
                    state = state - 0.1f;
                    Sse2 temp = Sse2 (input[t]) + (state * feedbackLevel[t]);
                    temp = temp + 0.1f;
                    temp = temp - 0.1f;
                    rows[t] = temp;
                }
                last[c][g] = state;
                transpose (rows);
                for (size_t j = 0; j < (size_t) tileLength; ++j)
                {
                    auto& line = comb[c][g * tileLength + j];
                    storeTile (slots[j], rows[j]);
                    putTile (line.buffer, line.index, slots[j]);
                    line.index = advancedByATile (line.index, (int) line.buffer.size());
                }
            }

            // An all-pass reads its slots a whole line behind its writes: four samples at once.
            for (auto& a : allPass[c])
            {
                alignas (16) float staging[tileLength];
                float* slots = tileOf (a.buffer, a.index, staging);
                const Sse2 buffered = loadTile (slots);
                Sse2 temp = out[c] + (buffered * 0.5f);
                temp = temp + 0.1f;
                temp = temp - 0.1f;
                storeTile (slots, temp);
                putTile (a.buffer, a.index, slots);
                a.index = advancedByATile (a.index, (int) a.buffer.size());
                out[c] = buffered - out[c];
            }
        }

        const Sse2 dryGains = _mm_load_ps (dry), wet1Gains = _mm_load_ps (wet1),
                   wet2Gains = _mm_load_ps (wet2);
        storeTile (left + start, out[0] * wet1Gains + out[1] * wet2Gains + dryLeft * dryGains);
        storeTile (right + start, out[1] * wet1Gains + out[0] * wet2Gains + dryRight * dryGains);
    }

    for (size_t c = 0; c < (size_t) numChannels; ++c)
        for (size_t g = 0; g < (size_t) groups; ++g)
        {
            alignas (16) float values[tileLength];
            _mm_store_ps (values, last[c][g].v);
            for (size_t j = 0; j < (size_t) tileLength; ++j)
                comb[c][g * tileLength + j].last = values[j];
        }
    return start;
}
#endif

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
