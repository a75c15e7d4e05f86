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
using lane::Sse2;

/** rows[j] lane t becomes rows[t] lane j. */
void transpose (Sse2 (&rows)[tileLength]) noexcept
{
    _MM_TRANSPOSE4_PS (rows[0].v, rows[1].v, rows[2].v, rows[3].v);
}

Sse2 loadTile (const float* p) noexcept
{
    return _mm_loadu_ps (p);
}

void storeTile (float* p, Sse2 value) noexcept
{
    _mm_storeu_ps (p, value.v);
}

/** The gains of a tile's samples, one lane per sample (and the comb inputs of its samples). */
struct TileGains
{
    alignas (16) float damp[tileLength], undamped[tileLength], feedback[tileLength];
    alignas (16) float dry[tileLength], wet1[tileLength], wet2[tileLength];
};

/** The lines as one table: every comb of both channels, then every all-pass of both channels. */
struct LineTable
{
    static constexpr int numCombLines = 16, numLines = 24;
    float* data[numLines];
    int size[numLines];
    int index[numLines];

    /** Tiles every line can take before one of them wraps. */
    int tilesWithoutWrap() const noexcept
    {
        int tiles = size[0];
        for (int j = 0; j < numLines; ++j)
            tiles = std::min (tiles, (size[j] - index[j]) / tileLength);
        return tiles;
    }
};

/** One tile: slots[j] are line j's next tileLength slots (in place, or a copy where the line wraps). */
void processTile (float* const* slots, Sse2 (&last)[2][2], const TileGains& gains, float gain, float* left,
                  float* right) noexcept
{
    const Sse2 dryLeft = loadTile (left), dryRight = loadTile (right);
    alignas (16) float input[tileLength];
    _mm_store_ps (input, ((dryLeft + dryRight) * gain).v);

    // Each comb's slots of a tile are read before any is written and are all different (the lines are at
    // least a tile long), so a tile reads what the sample-by-sample order reads; only the damped state
    // runs from sample to sample, one lane per comb.
    Sse2 out[2];
    for (int c = 0; c < 2; ++c)
    {
        out[c] = Sse2 (0.0f);
        for (int g = 0; g < 2; ++g)
        {
            float* const* combSlots = slots + c * 8 + g * tileLength;
            Sse2 rows[tileLength];
            for (int j = 0; j < tileLength; ++j)
            {
                rows[j] = loadTile (combSlots[j]);
                out[c] = out[c] + rows[j]; // the combs' outputs summed in comb order
            }
            transpose (rows);
            Sse2 state = last[c][g];
            for (int t = 0; t < tileLength; ++t)
            {
                state = (rows[t] * gains.undamped[t]) + (state * gains.damp[t]);
                state = state + 0.1f; // the framework's JUCE_UNDENORMALISE
                state = state - 0.1f;
                Sse2 temp = Sse2 (input[t]) + (state * gains.feedback[t]);
                temp = temp + 0.1f;
                temp = temp - 0.1f;
                rows[t] = temp;
            }
            last[c][g] = state;
            transpose (rows);
            for (int j = 0; j < tileLength; ++j)
                storeTile (combSlots[j], rows[j]);
        }

        // An all-pass reads its slots a whole line behind its writes: four samples at once.
        for (int k = 0; k < 4; ++k)
        {
            float* allPassSlots = slots[LineTable::numCombLines + c * 4 + k];
            const Sse2 buffered = loadTile (allPassSlots);
            Sse2 temp = out[c] + (buffered * 0.5f);
            temp = temp + 0.1f;
            temp = temp - 0.1f;
            storeTile (allPassSlots, temp);
            out[c] = buffered - out[c];
        }
    }

    const Sse2 dry = _mm_load_ps (gains.dry), wet1 = _mm_load_ps (gains.wet1),
               wet2 = _mm_load_ps (gains.wet2);
    storeTile (left, out[0] * wet1 + out[1] * wet2 + dryLeft * dry);
    storeTile (right, out[1] * wet1 + out[0] * wet2 + dryRight * dry);
}
} // namespace

int RoomReverb::processTiles (float* left, float* right, int numSamples) noexcept
{
    static_assert (numCombs == 8 && numAllPasses == 4 && numChannels == 2 && tileLength == 4);

    LineTable lines;
    const auto intoTable = [&lines] (int j, Line& line)
    {
        lines.data[j] = line.buffer.data();
        lines.size[j] = (int) line.buffer.size();
        lines.index[j] = line.index;
    };
    for (int c = 0; c < numChannels; ++c)
    {
        for (int j = 0; j < numCombs; ++j)
            intoTable (c * numCombs + j, comb[(size_t) c][(size_t) j]);
        for (int k = 0; k < numAllPasses; ++k)
            intoTable (LineTable::numCombLines + c * numAllPasses + k, allPass[(size_t) c][(size_t) k]);
    }
    Sse2 last[2][2];
    for (size_t c = 0; c < 2; ++c)
        for (size_t g = 0; g < 2; ++g)
        {
            alignas (16) float values[tileLength];
            for (size_t j = 0; j < (size_t) tileLength; ++j)
                values[j] = comb[c][g * tileLength + j].last;
            last[c][g] = _mm_load_ps (values);
        }

    TileGains gains;
    const auto fillGains = [this] (TileGains& g)
    {
        for (int t = 0; t < tileLength; ++t)
        {
            g.damp[t] = damping.getNextValue();
            g.undamped[t] = 1.0f - g.damp[t];
            g.feedback[t] = feedback.getNextValue();
            g.dry[t] = dryGain.getNextValue();
            g.wet1[t] = wetGain1.getNextValue();
            g.wet2[t] = wetGain2.getNextValue();
        }
    };
    // Gains that no longer glide are the same for every tile.
    const bool gliding = isSmoothing();
    if (!gliding)
        fillGains (gains);

    int start = 0;
    while (start + tileLength <= numSamples)
    {
        // A run of tiles in which no line wraps: every slot in place.
        const int run = std::min (lines.tilesWithoutWrap(), (numSamples - start) / tileLength);
        for (int tile = 0; tile < run; ++tile, start += tileLength)
        {
            if (gliding)
                fillGains (gains);
            float* slots[LineTable::numLines];
            for (int j = 0; j < LineTable::numLines; ++j)
                slots[j] = lines.data[j] + lines.index[j] + tile * tileLength;
            processTile (slots, last, gains, gain, left + start, right + start);
        }
        for (int j = 0; j < LineTable::numLines; ++j)
        {
            lines.index[j] += run * tileLength;
            if (lines.index[j] == lines.size[j])
                lines.index[j] = 0;
        }
        if (run > 0 || start + tileLength > numSamples)
            continue;

        // A line wraps inside this tile: its slots go through a copy.
        if (gliding)
            fillGains (gains);
        alignas (16) float staging[LineTable::numLines][tileLength];
        float* slots[LineTable::numLines];
        for (int j = 0; j < LineTable::numLines; ++j)
        {
            const int size = lines.size[j];
            if (lines.index[j] + tileLength <= size)
            {
                slots[j] = lines.data[j] + lines.index[j];
                continue;
            }
            slots[j] = staging[j];
            for (int t = 0, slot = lines.index[j]; t < tileLength;
                 ++t, slot = slot + 1 == size ? 0 : slot + 1)
                staging[j][t] = lines.data[j][slot];
        }
        processTile (slots, last, gains, gain, left + start, right + start);
        for (int j = 0; j < LineTable::numLines; ++j)
        {
            const int size = lines.size[j];
            if (slots[j] == staging[j])
                for (int t = 0, slot = lines.index[j]; t < tileLength;
                     ++t, slot = slot + 1 == size ? 0 : slot + 1)
                    lines.data[j][slot] = staging[j][t];
            lines.index[j] += tileLength;
            if (lines.index[j] >= size)
                lines.index[j] -= size;
        }
        start += tileLength;
    }

    for (int c = 0; c < numChannels; ++c)
    {
        for (int j = 0; j < numCombs; ++j)
            comb[(size_t) c][(size_t) j].index = lines.index[c * numCombs + j];
        for (int k = 0; k < numAllPasses; ++k)
            allPass[(size_t) c][(size_t) k].index =
                lines.index[LineTable::numCombLines + c * numAllPasses + k];
    }
    for (size_t c = 0; c < 2; ++c)
        for (size_t g = 0; g < 2; ++g)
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
