#include "PingPongDelay.h"

#include "../MathConstants.h"
#include "../SoftClip.h"

#include <cmath>

namespace
{
constexpr float longestSeconds = 2.4f;
constexpr float shortestSeconds = 0.01f;
// Below this (not prepared, or an absurd rate) the delay stays silent rather than read outside its lines.
constexpr int minimumLineLength = 4;
} // namespace

float delayTargetSeconds (const EngineParams& params, const HostTransport& transport) noexcept
{
    const float tempo = params.arp_sync && transport.hasTempo ? (float) transport.bpm : params.arp_bpm;
    const float beat = 60.0f / tempo;
    float seconds = params.fx_dly_time;
    switch (params.fx_dly_sync)
    {
    case 1:
        seconds = beat * 0.5f;
        break;
    case 2:
        seconds = beat * 0.75f;
        break;
    case 3:
        seconds = beat;
        break;
    case 4:
        seconds = beat * 0.25f;
        break;
    default:
        break;
    }
    // Written so that a tempo of 0 (infinite beat) or a non-finite host tempo ends at the longest time.
    if (!(seconds <= longestSeconds))
        seconds = longestSeconds;
    if (seconds < shortestSeconds)
        seconds = shortestSeconds;
    return seconds;
}

DelayReadPosition delayReadPosition (int w, float d, int n) noexcept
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
    read.i1 = (read.i0 + 1) % n;
    return read;
}

void PingPongDelay::prepare (double newSampleRate)
{
    sampleRate = (float) newSampleRate;
    const auto length = (size_t) (newSampleRate * 2.6);
    delayLineLeft.assign (length, 0.0f);
    delayLineRight.assign (length, 0.0f);
    delayWriteIndex = 0;
}

void PingPongDelay::process (float& left, float& right, float targetSeconds, float feedback,
                             float mix) noexcept
{
    const int n = lineLength();
    if (n < minimumLineLength)
        return;
    const int w = delayWriteIndex;

    delayTimeSmoothed += (targetSeconds - delayTimeSmoothed) * 0.0006f;
    delayModPhase += 0.45f / sampleRate;
    if (delayModPhase >= 1.0f)
        delayModPhase -= 1.0f;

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

    delayLineLeft[ws] = softClip3 (left + feedback * delayFbLowRight);
    delayLineRight[ws] = softClip3 (right + feedback * delayFbLowLeft);
    delayWriteIndex = (w + 1) % n;

    left = left + mix * tapL;
    right = right + mix * tapR;
}

void PingPongDelay::advanceSilently() noexcept
{
    if (lineLength() < minimumLineLength)
        return;
    const auto w = (size_t) delayWriteIndex;
    delayLineLeft[w] = 0.0f;
    delayLineRight[w] = 0.0f;
    delayWriteIndex = (delayWriteIndex + 1) % lineLength();
}
