#include "PingPongDelay.h"

#include "../WrappedPhase.h"

#include "../EngineChoices.h"
#include "../MathConstants.h"
#include "../SoftClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace morvel
{
namespace
{
// The lines hold 2.6 s, so the longest target plus the 0.5 ms wobble still fits: at 44100 Hz that
// is about 105862 of 114660 samples.
constexpr float longestSeconds = 2.4f;
constexpr float shortestSeconds = 0.01f;
// Below this (not prepared, or an absurd rate) the delay stays silent rather than read outside its lines.
constexpr int minimumLineLength = 4;

// Compares representations, not values: -0 differs from +0, and a NaN equals a NaN of the same
// bits.
bool sameBits (float a, float b) noexcept
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

bool isPositiveZero (float x) noexcept
{
    return sameBits (x, 0.0f);
}

/** One step of the delay-time glide: 0.06 % of the remaining difference, never more than longestStep. */
float glideStep (float smoothed, float target, float longestStep) noexcept
{
    float step = (target - smoothed) * 0.0006f;
    step = step < longestStep ? step : longestStep;
    step = step > -longestStep ? step : -longestStep;
    return smoothed + step;
}

bool isQuiet (float x) noexcept
{
    return std::fabs (x) <= PingPongDelay::quietLevel;
}
} // namespace

float delayTargetSeconds (const EngineParams& params, const HostTransport& transport) noexcept
{
    // The host's tempo counts only with arp_sync on and a tempo reported; otherwise the
    // arpeggiator's own setting is used.
    const float tempo = params.arp_sync && transport.hasTempo ? (float) transport.bpm : params.arp_bpm;
    // Length of a quarter note: 120 bpm gives 0.5 s, so an eighth is 0.25 s, a dotted eighth 0.375
    // s and a sixteenth 0.125 s.
    const float beat = 60.0f / tempo;
    float seconds = params.fx_dly_time;
    switch (static_cast<DelaySync> (params.fx_dly_sync))
    {
    case DelaySync::Eighth:
        seconds = beat * 0.5f;
        break;
    case DelaySync::DottedEighth:
        seconds = beat * 0.75f;
        break;
    case DelaySync::Quarter:
        seconds = beat;
        break;
    case DelaySync::Sixteenth:
        seconds = beat * 0.25f;
        break;
    case DelaySync::Free:
    default:
        break;
    }
    // Written so that a tempo of 0 (infinite beat) or a non-finite host tempo ends at the longest time.
    if (!(seconds <= longestSeconds))
        seconds = longestSeconds;
    // Very high or negative tempos end here, while a quarter at 20 bpm (3 s) was already cut to
    // 2.4 s above.
    if (seconds < shortestSeconds)
        seconds = shortestSeconds;
    return seconds;
}

float PingPongDelay::longestGlideStep() const noexcept
{
    // Half a sample per sample: the repeats bend by at most half their pitch, instead of sweeping past
    // their source at several times its speed, which reads as a burst of highs.
    return glideLimited ? 0.5f / sampleRate : std::numeric_limits<float>::max();
}

void PingPongDelay::prepare (double newSampleRate)
{
    sampleRate = (float) newSampleRate;
    const auto length = (size_t) (newSampleRate * 2.6);
    delayLineLeft.assign (length, 0.0f);
    delayLineRight.assign (length, 0.0f);
    delayWriteIndex = 0;
    zeroWritesInARow = quietWritesInARow = (int64_t) length;
}

void PingPongDelay::process (float& left, float& right, float targetSeconds, float feedback,
                             float mix) noexcept
{
    const int n = lineLength();
    if (n < minimumLineLength)
        return;
    const int w = delayWriteIndex;

    delayTimeSmoothed = glideStep (delayTimeSmoothed, targetSeconds, longestGlideStep());
    delayModPhase = stepWrappedPhase (delayModPhase, 0.45f / sampleRate);

    float d = sampleRate * delayTimeSmoothed + 0.0005f * sampleRate * std::sin (twoPi * delayModPhase);
    d = d < (float) (n - 3) ? d : (float) (n - 3);
    d = d > 1.0f ? d : 1.0f;

    const DelayReadPosition read = delayReadPosition (w, d, n);
    const auto i0 = (size_t) read.i0, i1 = (size_t) read.i1, ws = (size_t) w;
    const float frac = read.frac;
    const float tapL = (1.0f - frac) * delayLineLeft[i0] + frac * delayLineLeft[i1];
    const float tapR = (1.0f - frac) * delayLineRight[i0] + frac * delayLineRight[i1];

    delayFbLowRight += (tapR - delayFbLowRight) * 0.42f;
    delayFbLowLeft += (tapL - delayFbLowLeft) * 0.42f;

    const float writtenLeft = softClip3 (left + feedback * delayFbLowRight);
    const float writtenRight = softClip3 (right + feedback * delayFbLowLeft);
    delayLineLeft[ws] = writtenLeft;
    delayLineRight[ws] = writtenRight;
    delayWriteIndex = w + 1 == n ? 0 : w + 1;
    zeroWritesInARow =
        isPositiveZero (writtenLeft) && isPositiveZero (writtenRight) ? zeroWritesInARow + 1 : 0;
    quietWritesInARow = isQuiet (writtenLeft) && isQuiet (writtenRight) ? quietWritesInARow + 1 : 0;

    left = left + mix * tapL;
    right = right + mix * tapR;
}

void PingPongDelay::processBlock (float* left, float* right, int numSamples, float targetSeconds,
                                  float feedback, float mix) noexcept
{
    const int n = lineLength();
    if (n < minimumLineLength)
        return;
    // process's steps on local copies of the state, which the stores into the lines cannot alias.
    float* const lineLeft = delayLineLeft.data();
    float* const lineRight = delayLineRight.data();
    const float rate = sampleRate;
    const float phaseStep = 0.45f / rate;
    const float longestStep = longestGlideStep();
    const float wobbleDepth = 0.0005f * rate;
    const float longest = (float) (n - 3);
    int w = delayWriteIndex;
    float smoothed = delayTimeSmoothed, phase = delayModPhase;
    float lowLeft = delayFbLowLeft, lowRight = delayFbLowRight;
    int64_t zeroWrites = zeroWritesInARow, quietWrites = quietWritesInARow;
    for (int i = 0; i < numSamples; ++i)
    {
        smoothed = glideStep (smoothed, targetSeconds, longestStep);
        phase = stepWrappedPhase (phase, phaseStep);

        float d = rate * smoothed + wobbleDepth * std::sin (twoPi * phase);
        d = d < longest ? d : longest;
        d = d > 1.0f ? d : 1.0f;

        const DelayReadPosition read = delayReadPosition (w, d, n);
        const float frac = read.frac;
        const float tapL = (1.0f - frac) * lineLeft[read.i0] + frac * lineLeft[read.i1];
        const float tapR = (1.0f - frac) * lineRight[read.i0] + frac * lineRight[read.i1];

        lowRight += (tapR - lowRight) * 0.42f;
        lowLeft += (tapL - lowLeft) * 0.42f;

        const float writtenLeft = softClip3 (left[i] + feedback * lowRight);
        const float writtenRight = softClip3 (right[i] + feedback * lowLeft);
        lineLeft[w] = writtenLeft;
        lineRight[w] = writtenRight;
        w = w + 1 == n ? 0 : w + 1;
        zeroWrites = isPositiveZero (writtenLeft) && isPositiveZero (writtenRight) ? zeroWrites + 1 : 0;
        quietWrites = isQuiet (writtenLeft) && isQuiet (writtenRight) ? quietWrites + 1 : 0;

        left[i] = left[i] + mix * tapL;
        right[i] = right[i] + mix * tapR;
    }
    delayWriteIndex = w;
    delayTimeSmoothed = smoothed;
    delayModPhase = phase;
    delayFbLowLeft = lowLeft;
    delayFbLowRight = lowRight;
    zeroWritesInARow = zeroWrites;
    quietWritesInARow = quietWrites;
}

void PingPongDelay::advanceSilently() noexcept
{
    if (lineLength() < minimumLineLength)
        return;
    const auto w = (size_t) delayWriteIndex;
    delayLineLeft[w] = 0.0f;
    delayLineRight[w] = 0.0f;
    delayWriteIndex = delayWriteIndex + 1 == lineLength() ? 0 : delayWriteIndex + 1;
    ++zeroWritesInARow;
    ++quietWritesInARow;
}

void PingPongDelay::clearWhenOnlyQuiet() noexcept
{
    const bool ringsOnlyQuietly =
        quietWritesInARow >= (int64_t) lineLength() && isQuiet (delayFbLowLeft) && isQuiet (delayFbLowRight);
    // Lines already silent stay as they are: no pass over them every block.
    if (!ringsOnlyQuietly || isSilent (delayTimeSmoothed, 0.0f, true))
        return;
    std::fill (delayLineLeft.begin(), delayLineLeft.end(), 0.0f);
    std::fill (delayLineRight.begin(), delayLineRight.end(), 0.0f);
    delayFbLowLeft = delayFbLowRight = 0.0f;
    zeroWritesInARow = quietWritesInARow = (int64_t) lineLength();
}

bool PingPongDelay::isSilent (float targetSeconds, float feedback, bool on) const noexcept
{
    if (!on || lineLength() < minimumLineLength)
        return true;
    // Lines of +0 give taps of +0; then the feedback filters must stay where they are (a last step can
    // underflow to nothing short of zero), write +0 back, and the smoothed time must no longer move.
    const auto heldBy = [] (float state) { return sameBits (state + (0.0f - state) * 0.42f, state); };
    // A count of at least the line length means that each slot was last written with +0. The cheap
    // integer test comes first and usually decides while a tail still sounds.
    return zeroWritesInARow >= (int64_t) lineLength() && heldBy (delayFbLowLeft) &&
           heldBy (delayFbLowRight) && isPositiveZero (softClip3 (0.0f + feedback * delayFbLowRight)) &&
           isPositiveZero (softClip3 (0.0f + feedback * delayFbLowLeft)) &&
           sameBits (delayTimeSmoothed + (targetSeconds - delayTimeSmoothed) * 0.0006f, delayTimeSmoothed);
}

void PingPongDelay::skipSilence (int numSamples, bool on) noexcept
{
    const int n = lineLength();
    if (n < minimumLineLength)
        return;
    // The wobble's phase is the one state that zeros still move: where process would have stepped it
    // sample by sample, it lands on the same bits.
    if (on)
        delayModPhase = skipWrappedPhase (delayModPhase, 0.45f / sampleRate, numSamples);
    // Off, the passed slots are cleared as advanceSilently does; on, they hold +0 already.
    if (!on)
        for (int cleared = 0, w = delayWriteIndex; cleared < std::min (numSamples, n);)
        {
            const int run = std::min (std::min (numSamples, n) - cleared, n - w);
            std::fill_n (delayLineLeft.begin() + w, run, 0.0f);
            std::fill_n (delayLineRight.begin() + w, run, 0.0f);
            cleared += run;
            w = (w + run) % n;
        }
    delayWriteIndex = (int32_t) (((int64_t) delayWriteIndex + numSamples) % n);
    zeroWritesInARow += numSamples;
    quietWritesInARow += numSamples;
}
} // namespace morvel
