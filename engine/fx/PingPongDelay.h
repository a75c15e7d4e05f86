#pragma once

#include "../EngineParams.h"
#include "../HostTransport.h"

#include <cstdint>
#include <vector>

namespace morvel
{
/** Delay time the smoothing aims at: free time or a tempo division, limited to 0.01 .. 2.4 s. */
float delayTargetSeconds (const EngineParams& params, const HostTransport& transport) noexcept;

/** Where a fractional delay of d samples behind write index w reads in a line of n samples. */
struct DelayReadPosition
{
    int i0 = 0; ///< first tap, always in 0 .. n - 1
    int i1 = 0; ///< second tap, (i0 + 1) modulo n
    float frac = 0.0f;
};

inline DelayReadPosition delayReadPosition (int w, float d, int n) noexcept
{
    float r = (float) w - d;
    if (r < 0.0f)
        r += (float) n;
    DelayReadPosition read;
    read.i0 = (int) r;
    read.frac = r - (float) read.i0;
    // A read position a hair below zero rounds to exactly n once n is added: that is slot 0.
    if (read.i0 >= n)
        read.i0 -= n;
    read.i1 = read.i0 + 1 == n ? 0 : read.i0 + 1;
    return read;
}

/** Modulated stereo delay whose feedback crosses the channels through a low-pass and a soft clip. */
class PingPongDelay
{
public:
    /** Sizes both lines to int(sampleRate x 2.6) samples of silence. Allocates. */
    void prepare (double sampleRate);

    /** One sample pair through the delay: the wet taps are added to the dry signal. */
    void process (float& left, float& right, float targetSeconds, float feedback, float mix) noexcept;

    /** process for each sample of a block in turn (the same operations, with the state kept in registers).
     */
    void processBlock (float* left, float* right, int numSamples, float targetSeconds, float feedback,
                       float mix) noexcept;

    /** The delay switched off: clears the current line slot and moves on; smoothing and wobble stand still.
     */
    void advanceSilently() noexcept;

    /** True when zeros in give zeros out and skipSilence does what process would: off, always; on, when
        both lines hold only exact (positive) zeros, the feedback filters stay where they are and feed back
        +0, and the smoothed time no longer moves towards targetSeconds. */
    bool isSilent (float targetSeconds, float feedback, bool on) const noexcept;
    /** What numSamples of zeros do to a silent delay, on or off: the position moves (and, when on, the
        wobble's phase), the slots passed are cleared. */
    void skipSilence (int numSamples, bool on) noexcept;

    /** Below this every slot written counts as quiet: with any settings of the rack, echoes this faint
        reach the output below what a 24-bit file holds. */
    static constexpr float quietLevel = 7.4505806e-9f; // 2^-27
    /** Once every slot of both lines and both feedback filters hold at most quietLevel (from then on, with
        zeros in, no tap exceeds it), clears them (positions, smoothing and wobble stay). */
    void clearWhenOnlyQuiet() noexcept;

    /** On: the delay time glides at most half a sample per sample (for a time the player moved). */
    void setGlideLimited (bool limited) noexcept { glideLimited = limited; }

    int lineLength() const noexcept { return (int) delayLineLeft.size(); }

private:
    float longestGlideStep() const noexcept;

    float sampleRate = 44100.0f;
    bool glideLimited = false;
    std::vector<float> delayLineLeft, delayLineRight;
    int32_t delayWriteIndex = 0;
    float delayTimeSmoothed = 0.3f;
    float delayModPhase = 0.0f;
    float delayFbLowLeft = 0.0f;
    float delayFbLowRight = 0.0f;
    int64_t zeroWritesInARow = 0;  ///< slots written with +0 since the last other value
    int64_t quietWritesInARow = 0; ///< slots written with at most quietLevel since the last louder one
};
} // namespace morvel
