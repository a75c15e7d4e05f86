#pragma once

#include "../EngineParams.h"
#include "../HostTransport.h"

#include <cstdint>
#include <vector>

/** Delay time the smoothing aims at: free time or a tempo division, limited to 0.01 .. 2.4 s. */
float delayTargetSeconds (const EngineParams& params, const HostTransport& transport) noexcept;

/** Where a fractional delay of d samples behind write index w reads in a line of n samples. */
struct DelayReadPosition
{
    int i0 = 0; ///< first tap, always in 0 .. n - 1
    int i1 = 0; ///< second tap, (i0 + 1) modulo n
    float frac = 0.0f;
};

DelayReadPosition delayReadPosition (int w, float d, int n) noexcept;

/** Modulated stereo delay whose feedback crosses the channels through a low-pass and a soft clip. */
class PingPongDelay
{
public:
    /** Sizes both lines to int(sampleRate x 2.6) samples of silence. Allocates. */
    void prepare (double sampleRate);

    /** One sample pair through the delay: the wet taps are added to the dry signal. */
    void process (float& left, float& right, float targetSeconds, float feedback, float mix) noexcept;

    /** The delay switched off: clears the current line slot and moves on; smoothing and wobble stand still.
     */
    void advanceSilently() noexcept;

    int lineLength() const noexcept { return (int) delayLineLeft.size(); }
    float smoothedSeconds() const noexcept { return delayTimeSmoothed; }

private:
    float sampleRate = 44100.0f;
    std::vector<float> delayLineLeft, delayLineRight;
    int32_t delayWriteIndex = 0;
    float delayTimeSmoothed = 0.3f;
    float delayModPhase = 0.0f;
    float delayFbLowLeft = 0.0f;
    float delayFbLowRight = 0.0f;
};
