/*
 * Adds reverb to a stereo pair by feeding one scaled mono sum to parallel feedback combs, sending
 * each channel's comb sum through all-passes in series, and mixing the result with gliding gains.
 * processStereo gives whole tiles to processTiles and finishes the remaining samples in
 * processSample; both work on the same lines, positions and smoothed values, so either can
 * continue where the other stopped. The silence queries tell a caller when skipSilence, which only
 * moves the positions, can stand in for processing.
 */
#include "RoomReverb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace morvel
{
namespace
{
constexpr int tileLength = ReverbTiles::tileLength;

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
        // The old position could lie past the end of a shorter buffer. With an unchanged size the
        // index stays where it is, which makes no difference to the sound because every slot is
        // cleared below.
        index = 0;
        buffer.assign ((size_t) size, 0.0f);
    }
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}

// ORs all bit patterns together, so a single set bit anywhere, even the sign of a -0.0, gives
// false.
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
    // Read before the slot is overwritten: this value was stored one buffer length ago, so the
    // buffer's size is the comb's delay.
    const float output = current();
    last = (output * (1.0f - damp)) + (last * damp);
    // On Intel the macro adds and subtracts 0.1, which rounds tiny values to exact zero. That lets
    // a fading tail reach the zeros isSilent looks for instead of lingering in denormals.
    JUCE_UNDENORMALISE (last);

    float temp = input + (last * feedbackLevel);
    JUCE_UNDENORMALISE (temp);
    current() = temp;
    advance();
    return output;
}

// The slot takes the input plus half its old content, and the output is the old content minus the
// input. With 0.8 stored and an input of 0.1, the slot becomes 0.5 and 0.7 is returned.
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
    // Width splits the wet level between a channel's own output and the opposite one. At width 1
    // wetGain1 gets all of it and wetGain2 zero; at width 0 both get half, so left and right carry
    // the same wet signal.
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));

    // Frozen, nothing new enters the filters, while updateDamping lets what they already hold
    // circulate without loss.
    gain = isFrozen (newParameters.freezeMode) ? 0.0f : 0.015f;
    // Stored before updateDamping, which reads the freeze mode, damping and room size from this
    // member.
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
        // A room size from 0 to 1 maps to feedback from 0.7 to 0.98, which stays below 1 so the
        // tail decays; 0.5 gives 0.84.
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
        // Integer arithmetic truncates the scaled length: at 48000 Hz the first comb gets 48000 *
        // 1116 / 44100 = 1214 slots.
        comb[0][i].setSize ((intSampleRate * combTunings[i]) / 44100);
        // Both channels are fed the same mono input, so the longer lines on the right are what
        // makes the two outputs differ.
        comb[1][i].setSize ((intSampleRate * (combTunings[i] + stereoSpread)) / 44100);
        comb[0][i].last = comb[1][i].last = 0.0f;
    }
    for (size_t i = 0; i < (size_t) numAllPasses; ++i)
    {
        allPass[0][i].setSize ((intSampleRate * allPassTunings[i]) / 44100);
        allPass[1][i].setSize ((intSampleRate * (allPassTunings[i] + stereoSpread)) / 44100);
    }

    // A tile reads its slots before its results are stored, so a line shorter than a tile would
    // need a slot the same tile has yet to write. The shortest line, tuned to 225, still holds
    // four samples at 784 Hz; below that rate everything runs sample by sample.
    linesHoldATile = true;
    for (const auto& channel : comb)
        for (const auto& c : channel)
            linesHoldATile = linesHoldATile && (int) c.buffer.size() >= tileLength;
    for (const auto& channel : allPass)
        for (const auto& a : channel)
            linesHoldATile = linesHoldATile && (int) a.buffer.size() >= tileLength;

    const double smoothTime = 0.01;
    // Besides setting the glide to 10 ms (441 steps at 44100 Hz), reset puts each value straight
    // on its target, so a glide in progress ends here.
    damping.reset (sampleRate, smoothTime);
    feedback.reset (sampleRate, smoothTime);
    dryGain.reset (sampleRate, smoothTime);
    wetGain1.reset (sampleRate, smoothTime);
    wetGain2.reset (sampleRate, smoothTime);
}

// Clears the audio only. Positions stay, since they do not matter in a line full of zeros, and the
// gains carry on with any glide.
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
    // Gives the number of samples already done, or 0 when tiles cannot be used. For 10 samples in
    // tiles of four, 8 are done here and the loop takes the last 2.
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

    // Every smoothed value moves exactly one step per sample here, as it does in fillGains, so a
    // glide takes the same course on either path.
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

int RoomReverb::processTiles (float* left, float* right, int numSamples) noexcept
{
#if MORVEL_PORTABLE
    (void) left;
    (void) right;
    (void) numSamples;
    return 0;
#else
    // The table built below is laid out by this class's counts and read by the lane code by its
    // own, so the two must agree.
    static_assert (numCombs == ReverbTiles::numCombs && numAllPasses == ReverbTiles::numAllPasses &&
                   numChannels == 2 && tileLength == ReverbTiles::tileLength);
    if (laneIsa == LaneIsa::Float)
        return 0;
    constexpr int numLines = ReverbTiles::numLines;

    // The lines as one table: every comb of both channels, then every all-pass of both channels.
    float* data[numLines];
    int size[numLines], index[numLines];
    const auto intoTable = [&] (int j, Line& line)
    {
        // The table borrows pointers into the vectors, which are not resized during the call, and
        // works on copies of the positions that are written back at the end.
        data[j] = line.buffer.data();
        size[j] = (int) line.buffer.size();
        index[j] = line.index;
    };
    for (int c = 0; c < numChannels; ++c)
    {
        for (int j = 0; j < numCombs; ++j)
            intoTable (c * numCombs + j, comb[(size_t) c][(size_t) j]);
        for (int k = 0; k < numAllPasses; ++k)
            intoTable (ReverbTiles::numCombLines + c * numAllPasses + k, allPass[(size_t) c][(size_t) k]);
    }
    /** Tiles every line can take before one of them wraps. */
    const auto tilesWithoutWrap = [&]
    {
        // Only a starting bound: the first line's own quotient cannot exceed its size, so the
        // minimum below always replaces or equals it.
        int tiles = size[0];
        for (int j = 0; j < numLines; ++j)
            tiles = std::min (tiles, (size[j] - index[j]) / tileLength);
        return tiles;
    };

    ReverbTiles tiles;
    tiles.inputGain = gain;
    for (size_t c = 0; c < 2; ++c)
        for (size_t j = 0; j < (size_t) numCombs; ++j)
            tiles.combLast[c][j] = comb[c][j].last;

    // Gains that glide are made for a batch of tiles at a time; gains that no longer glide are the same for
    // every tile.
    constexpr int batchTiles = 16;
    ReverbTiles::Gains gains[batchTiles];
    const auto fillGains = [this] (ReverbTiles::Gains& g)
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
    // Decided once per call. If a glide ends midway, getNextValue keeps returning the target, so
    // filling gains for the remaining tiles still gives the right values.
    const bool gliding = isSmoothing();
    // With nothing gliding, getNextValue returns the target without changing any state, so one
    // filled entry serves the whole call.
    if (!gliding)
        fillGains (gains[0]);
    tiles.gains = gains;
    tiles.gainsPerTile = gliding;
    const auto runTiles = [&] (int numTiles, int start)
    {
        if (gliding)
            for (int t = 0; t < numTiles; ++t)
                fillGains (gains[t]);
        tiles.numTiles = numTiles;
        tiles.left = left + start;
        tiles.right = right + start;
        processReverbTiles (tiles, laneIsa);
    };

    int start = 0;
    while (start + tileLength <= numSamples)
    {
        // A run of tiles in which no line wraps: every slot in place.
        const int run = std::min (tilesWithoutWrap(), (numSamples - start) / tileLength);
        for (int done = 0; done < run;)
        {
            // A gliding run is cut to the 16 entries gains can hold; a steady run goes through in
            // one piece.
            const int batch = gliding ? std::min (batchTiles, run - done) : run - done;
            // index stays at the start of the run until the whole run is done, so each batch adds
            // its own offset to it.
            for (int j = 0; j < numLines; ++j)
                tiles.slots[j] = data[j] + index[j] + done * tileLength;
            runTiles (batch, start);
            done += batch;
            start += batch * tileLength;
        }
        for (int j = 0; j < numLines; ++j)
        {
            index[j] += run * tileLength;
            // A run is limited to whole tiles that fit before the end, so a position can reach the
            // size but never pass it.
            if (index[j] == size[j])
                index[j] = 0;
        }
        // After a run the loop condition has to be checked again. Only when no tile fits before
        // some line's end does control reach the copying path below.
        if (run > 0 || start + tileLength > numSamples)
            continue;

        // A line wraps inside this tile: its slots go through a copy.
        alignas (16) float staging[numLines][tileLength];
        for (int j = 0; j < numLines; ++j)
        {
            // Only the lines that wrap in this tile are copied; the others still work in place.
            if (index[j] + tileLength <= size[j])
            {
                tiles.slots[j] = data[j] + index[j];
                continue;
            }
            tiles.slots[j] = staging[j];
            // Collects the slots in playing order across the end: a line of 1116 at position 1114
            // supplies slots 1114, 1115, 0 and 1.
            for (int t = 0, slot = index[j]; t < tileLength; ++t, slot = slot + 1 == size[j] ? 0 : slot + 1)
                staging[j][t] = data[j][slot];
        }
        runTiles (1, start);
        for (int j = 0; j < numLines; ++j)
        {
            // The slot pointer shows which lines were staged. Their new contents go back in the
            // same wrapped order; lines used in place already hold theirs.
            if (tiles.slots[j] == staging[j])
                for (int t = 0, slot = index[j]; t < tileLength;
                     ++t, slot = slot + 1 == size[j] ? 0 : slot + 1)
                    data[j][slot] = staging[j][t];
            index[j] += tileLength;
            // One subtraction is enough because every line is at least a tile long: 1114 + 4 =
            // 1118 becomes 2 in a line of 1116.
            if (index[j] >= size[j])
                index[j] -= size[j];
        }
        start += tileLength;
    }

    // Positions and comb states must be back in the filters before returning, because
    // processSample continues from them with the leftover samples.
    for (int c = 0; c < numChannels; ++c)
    {
        for (int j = 0; j < numCombs; ++j)
            comb[(size_t) c][(size_t) j].index = index[c * numCombs + j];
        for (int k = 0; k < numAllPasses; ++k)
            allPass[(size_t) c][(size_t) k].index = index[ReverbTiles::numCombLines + c * numAllPasses + k];
    }
    for (size_t c = 0; c < 2; ++c)
        for (size_t j = 0; j < (size_t) numCombs; ++j)
            comb[c][j].last = tiles.combLast[c][j];
    return start;
#endif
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
    // skipSilence does not advance the gains, so a glide still under way has to be played out by
    // real processing. This is also the cheap test, made before any buffer is read.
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

// Includes each comb's last value, which feeds back into the line and can be non-zero while the
// buffer is not.
float RoomReverb::largestMagnitude() const noexcept
{
    float largest = 0.0f;
    const auto include = [&largest] (const std::vector<float>& buffer)
    {
        for (const float x : buffer)
            largest = std::max (largest, std::fabs (x));
    };
    for (const auto& channel : comb)
        for (const auto& c : channel)
        {
            include (c.buffer);
            largest = std::max (largest, std::fabs (c.last));
        }
    for (const auto& channel : allPass)
        for (const auto& a : channel)
            include (a.buffer);
    return largest;
}

// A linear glide stays between its current value and its target, so the larger of the two bounds
// it. Each output adds one channel times wetGain1 and the other times wetGain2, hence the sum:
// gains gliding from 0.9 to 0.3 and from 0 to 0.2 give 1.1.
float RoomReverb::wetGainReach() const noexcept
{
    const auto reach = [] (const juce::SmoothedValue<float>& smoothed)
    { return std::max (std::fabs (smoothed.getCurrentValue()), std::fabs (smoothed.getTargetValue())); };
    return reach (wetGain1) + reach (wetGain2);
}

// Call this before setParameters, which then glides from here to the new targets; called
// afterwards it would overwrite them.
void RoomReverb::startFromBypass() noexcept
{
    wetGain1.setCurrentAndTargetValue (0.0f);
    wetGain2.setCurrentAndTargetValue (0.0f);
    dryGain.setCurrentAndTargetValue (1.0f);
}

void RoomReverb::skipSilence (int numSamples) noexcept
{
    // The sum is taken in 64 bits so that a long skip cannot overflow. Position 1000 in a line of
    // 1116 moves to 396 after 512 samples, just as 512 calls of advance would leave it.
    for (auto& channel : comb)
        for (auto& c : channel)
            c.index = (int) (((int64_t) c.index + numSamples) % (int64_t) c.buffer.size());
    for (auto& channel : allPass)
        for (auto& a : channel)
            a.index = (int) (((int64_t) a.index + numSamples) % (int64_t) a.buffer.size());
}
} // namespace morvel
