#include "FxRack.h"

#include "../BitwiseMemo.h"

#if !MORVEL_PORTABLE
#include "../simd/LaneSse2.h"
#endif

#include "Fuzz.h"
#include "MasterLimiter.h"
#include "Overdrive.h"
#include "TubeStage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace morvel
{
namespace
{
bool onlyPositiveZeros (const float* samples, int numSamples) noexcept
{
    uint32_t bits = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        uint32_t b = 0;
        std::memcpy (&b, samples + i, sizeof b);
        bits |= b;
    }
    return bits == 0;
}

/** out[i] = f (in[i]) for len samples, four at a time in vector lanes where the build has them (f takes a
    lane type; in and out may be the same). */
template <class F>
void inLanes (const float* in, float* out, int len, F&& f) noexcept
{
    int i = 0;
#if !MORVEL_PORTABLE
    for (; i + 4 <= len; i += 4)
        _mm_storeu_ps (out + i, f (lane::Sse2 (_mm_loadu_ps (in + i))).v);
#endif
    for (; i < len; ++i)
        out[i] = f (in[i]);
}

juce::Reverb::Parameters reverbParameters (const EngineParams& params) noexcept
{
    juce::Reverb::Parameters reverbParams;
    reverbParams.roomSize = 0.25f + 0.7f * params.fx_rev_size;
    reverbParams.damping = params.fx_rev_damp;
    reverbParams.wetLevel = 0.33f * params.fx_rev_mix;
    reverbParams.dryLevel = 0.5f;
    reverbParams.width = 1.0f;
    reverbParams.freezeMode = 0.0f;
    return reverbParams;
}
} // namespace

FxRack::FxRack() = default;

void FxRack::prepare (double sampleRate)
{
    tubeDc = {};
    masterGain = -1.0f;
    driveDc = {};
    delay.prepare (sampleRate);
    reverb.setSampleRate (sampleRate);
    reverb.reset();
    reverbKnownSilent = true;
    lastOutputWasZero = false;
    rampSamples = std::max (1, (int) std::lround (sampleRate * rampSeconds));
    for (auto* ramp : {&tubeDrive, &tubeWarmth, &odDrive, &odTone, &fuzzGain, &fuzzLevel, &delayFeedback,
                       &delayMix, &odBlend, &fuzzBlend, &driveDcBlend, &delayBlend})
        ramp->reset();
    reverbStarted = false;
    reverbRunning = false;
    firstDelayTarget = -1.0f;
    delay.setGlideLimited (false);
    faintTailSamples = 0;
}

void FxRack::followSettings (const EngineParams& params, const HostTransport& transport,
                             int numChannels) noexcept
{
    // The delay time glides as ever towards its first setting (from where it was); once the time moves,
    // the glide's speed is limited.
    const float delayTarget = delayTargetSeconds (params, transport);
    if (firstDelayTarget < 0.0f)
        firstDelayTarget = delayTarget;
    else if (!sameBits (delayTarget, firstDelayTarget))
        delay.setGlideLimited (true);

    const int n = rampSamples;
    tubeDrive.setTarget (params.tube_drive, n);
    tubeWarmth.setTarget (params.tube_warmth, n);
    odDrive.setTarget (params.fx_od_drive, n);
    odTone.setTarget (params.fx_od_tone, n);
    fuzzGain.setTarget (params.fx_fuzz_gain, n);
    fuzzLevel.setTarget (params.fx_fuzz_level, n);
    delayFeedback.setTarget (params.fx_dly_fb, n);
    delayMix.setTarget (params.fx_dly_mix, n);
    odBlend.setTarget (params.fx_od_on ? 1.0f : 0.0f, n);
    fuzzBlend.setTarget (params.fx_fuzz_on ? 1.0f : 0.0f, n);
    driveDcBlend.setTarget (params.fx_od_on || params.fx_fuzz_on ? 1.0f : 0.0f, n);
    delayBlend.setTarget (params.fx_dly_on ? 1.0f : 0.0f, n);
    // A unit that is off reads nothing of its settings: they are where they should be when it fades in.
    if (odBlend.restsAt (0.0f))
    {
        odDrive.settle();
        odTone.settle();
    }
    if (fuzzBlend.restsAt (0.0f))
    {
        fuzzGain.settle();
        fuzzLevel.settle();
    }
    if (delayBlend.restsAt (0.0f))
    {
        delayFeedback.settle();
        delayMix.settle();
    }

    // The reverb fades with its own gain smoothing: switched on, its gains start from a bypass (no wet,
    // unity dry); switched off, it runs until its wet gains are back at 0. The first block after prepare
    // takes the switch as it is.
    const bool reverbWanted = params.fx_rev_on && numChannels >= 2;
    if (!reverbStarted)
    {
        reverbStarted = true;
        reverbRunning = reverbWanted;
    }
    else if (reverbWanted && !reverbRunning)
    {
        reverb.startFromBypass();
        reverbRunning = true;
    }
    if (numChannels < 2)
        reverbRunning = false;
}

bool FxRack::settingsMoving() const noexcept
{
    for (const auto* ramp : {&tubeDrive, &tubeWarmth, &odDrive, &odTone, &fuzzGain, &fuzzLevel,
                             &delayFeedback, &delayMix, &odBlend, &fuzzBlend, &driveDcBlend, &delayBlend})
        if (ramp->isRamping())
            return true;
    return false;
}

void FxRack::process (const float* mixLeft, const float* mixRight, juce::AudioBuffer<float>& output,
                      int numSamples, const EngineParams& params, const HostTransport& transport) noexcept
{
    followSettings (params, transport, output.getNumChannels());
    // A block in which a setting moves takes the per-sample path, which reads the ramps sample by sample.
    if (useReference || settingsMoving())
    {
        processSampleBySample (mixLeft, mixRight, output, numSamples, params, transport);
        return;
    }
    const int numChannels = output.getNumChannels();
    const float delayTarget = delayTargetSeconds (params, transport);
    skippedStagesBeforeReverb = onlyPositiveZeros (mixLeft, numSamples) &&
                                onlyPositiveZeros (mixRight, numSamples) &&
                                stagesBeforeReverbAtRest (params, delayTarget);
    if (skippedStagesBeforeReverb)
    {
        // Silence through stages at rest gives +0 throughout and leaves them as they are (a reverb still
        // ringing after them runs as ever): only the delay's position and wobble move on.
        for (int channel = 0; channel < std::min (numChannels, 2); ++channel)
            std::fill_n (output.getWritePointer (channel), numSamples, 0.0f);
        delay.skipSilence (numSamples, params.fx_dly_on);
        finishBlock (mixLeft, mixRight, output, numSamples, params, 0.0f);
        return;
    }

    const TubeStage tube (params);
    const Overdrive overdrive (params);
    const Fuzz fuzz (params);
    const float feedback = params.fx_dly_fb;
    const float mix = params.fx_dly_mix;

    float* outLeft = numChannels > 0 ? output.getWritePointer (0) : nullptr;
    float* outRight = numChannels > 1 ? output.getWritePointer (1) : nullptr;

    // Stage by stage over a chunk: the curves, which keep no state, run in lanes over consecutive samples;
    // the filters and the delay run sample by sample. Every sample takes the per-sample path's operations.
    constexpr int chunkLength = 64;
    alignas (16) float left[chunkLength], right[chunkLength];
    float tubeMax = 0.0f;
    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int len = std::min (chunkLength, numSamples - start);
        // Both channels of the chunk through one curve, into the chunk's buffers.
        const auto bothInLanes = [&] (const float* inLeft, const float* inRight, auto curve)
        {
            inLanes (inLeft, left, len, curve);
            inLanes (inRight, right, len, curve);
        };
        bothInLanes (mixLeft + start, mixRight + start, [&tube] (auto x) { return tube.curves (x); });
        for (int i = 0; i < len; ++i)
        {
            left[i] = tube.finish (left[i], tubeDc[0]);
            right[i] = tube.finish (right[i], tubeDc[1]);
            tubeMax = std::max (tubeMax, std::fabs (left[i]));
        }

        if (params.fx_od_on)
        {
            bothInLanes (left, right, [&overdrive] (auto x) { return overdrive.shaped (x); });
            for (int i = 0; i < len; ++i)
            {
                left[i] = overdrive.tone (left[i], odState[0]);
                right[i] = overdrive.tone (right[i], odState[1]);
            }
        }
        if (params.fx_fuzz_on)
        {
            bothInLanes (left, right, [&fuzz] (auto x) { return fuzz.process (x); });
        }
        if (params.fx_od_on || params.fx_fuzz_on)
            for (int i = 0; i < len; ++i)
            {
                left[i] = driveDc[0].process (left[i]);
                right[i] = driveDc[1].process (right[i]);
            }
        if (params.fx_dly_on)
            delay.processBlock (left, right, len, delayTarget, feedback, mix);
        else
            delay.skipSilence (len, false); // what advanceSilently does to each sample's slot

        if (outLeft != nullptr)
            std::copy_n (left, len, outLeft + start);
        if (outRight != nullptr)
            std::copy_n (right, len, outRight + start);
    }

    finishBlock (mixLeft, mixRight, output, numSamples, params, tubeMax);
}

void FxRack::processSampleBySample (const float* mixLeft, const float* mixRight,
                                    juce::AudioBuffer<float>& output, int numSamples,
                                    const EngineParams& params, const HostTransport& transport) noexcept
{
    skippedStagesBeforeReverb = false;
    // The stages' constants from the ramps' values; remade per sample only while a ramp moves them.
    TubeStage tube (tubeDrive.current(), tubeWarmth.current());
    Overdrive overdrive (odDrive.current(), odTone.current());
    Fuzz fuzz (fuzzGain.current(), fuzzLevel.current());
    bool tubeRebuilt = false, overdriveRebuilt = false, fuzzRebuilt = false;
    const float delayTarget = delayTargetSeconds (params, transport);
    // A switched unit's output crossfades with its input while it fades; fully on, it is the output.
    const auto blend = [] (float dry, float wet, float amount)
    { return amount == 1.0f ? wet : dry + amount * (wet - dry); };

    const int numChannels = output.getNumChannels();
    float* outLeft = numChannels > 0 ? output.getWritePointer (0) : nullptr;
    float* outRight = numChannels > 1 ? output.getWritePointer (1) : nullptr;

    float tubeMax = 0.0f;
    for (int i = 0; i < numSamples; ++i)
    {
        if (tubeRebuilt || tubeDrive.isRamping() || tubeWarmth.isRamping())
        {
            // A ramp's last step is followed by one more rebuild, onto the setting itself.
            tubeRebuilt = tubeDrive.isRamping() || tubeWarmth.isRamping();
            tube = TubeStage (tubeDrive.next(), tubeWarmth.next());
        }
        float left = tube.process (mixLeft[i], tubeDc[0]);
        float right = tube.process (mixRight[i], tubeDc[1]);
        tubeMax = std::max (tubeMax, std::fabs (left));

        if (!odBlend.restsAt (0.0f))
        {
            if (overdriveRebuilt || odDrive.isRamping() || odTone.isRamping())
            {
                overdriveRebuilt = odDrive.isRamping() || odTone.isRamping();
                overdrive = Overdrive (odDrive.next(), odTone.next());
            }
            const float amount = odBlend.next();
            left = blend (left, overdrive.process (left, odState[0]), amount);
            right = blend (right, overdrive.process (right, odState[1]), amount);
        }
        if (!fuzzBlend.restsAt (0.0f))
        {
            if (fuzzRebuilt || fuzzGain.isRamping() || fuzzLevel.isRamping())
            {
                fuzzRebuilt = fuzzGain.isRamping() || fuzzLevel.isRamping();
                fuzz = Fuzz (fuzzGain.next(), fuzzLevel.next());
            }
            const float amount = fuzzBlend.next();
            left = blend (left, fuzz.process (left), amount);
            right = blend (right, fuzz.process (right), amount);
        }
        if (!driveDcBlend.restsAt (0.0f))
        {
            const float amount = driveDcBlend.next();
            left = blend (left, driveDc[0].process (left), amount);
            right = blend (right, driveDc[1].process (right), amount);
        }
        if (!delayBlend.restsAt (0.0f))
        {
            const float feedback = delayFeedback.next();
            const float mix = delayMix.next() * delayBlend.next();
            delay.process (left, right, delayTarget, feedback, mix);
        }
        else
        {
            delay.advanceSilently();
        }

        if (outLeft != nullptr)
            outLeft[i] = left;
        if (outRight != nullptr)
            outRight[i] = right;
    }

    finishBlock (mixLeft, mixRight, output, numSamples, params, tubeMax);
}

void FxRack::finishBlock (const float* mixLeft, const float* mixRight, juce::AudioBuffer<float>& output,
                          int numSamples, const EngineParams& params, float tubeMax) noexcept
{
    const int numChannels = output.getNumChannels();
    if (reverbRunning)
        applyReverb (output, numSamples, params);

    const float peak = numChannels > 0 ? applyMaster (output, numSamples, params) : 0.0f;
    lastOutputWasZero = true;
    for (int channel = 0; channel < std::min (numChannels, 2); ++channel)
        lastOutputWasZero =
            lastOutputWasZero && onlyPositiveZeros (output.getReadPointer (channel), numSamples);
    if (numChannels > 0)
        scopeZerosInARow = lastOutputWasZero ? std::min (scopeZerosInARow + numSamples, scopeSize) : 0;

    if (clearsFaintTails)
        clearFaintTails (mixLeft, mixRight, output, numSamples, params);

    const float glowTarget = std::min (1.0f, (0.35f + 0.65f * params.tube_drive) * tubeMax);
    tubeGlow.store (0.85f * tubeGlow.load() + 0.15f * glowTarget);
    outputPeak.store (std::max (0.92f * outputPeak.load(), peak));
}

void FxRack::clearFaintTails (const float* mixLeft, const float* mixRight,
                              const juce::AudioBuffer<float>& output, int numSamples,
                              const EngineParams& params) noexcept
{
    if (!onlyPositiveZeros (mixLeft, numSamples) || !onlyPositiveZeros (mixRight, numSamples))
    {
        faintTailSamples = 0;
        return;
    }

    // Echoes at most quietLevel reach the output below the floor whatever the mix, the reverb and the master
    // do to them.
    static_assert (PingPongDelay::quietLevel * (1.0f + 4.0f * 0.99f) * 1.4f < outputFloor);
    delay.clearWhenOnlyQuiet();

    // With silent input the output is the tails alone. The reverb's rounding keeps a faint cycle for
    // good: once the output has stayed below the floor for longer than any stored sample takes to come out
    // (its longest comb and all-passes, about 70 ms), and what the reverb holds could not come out much
    // louder (its output stays within twice its largest value, measured over rooms and dampings), it is
    // cleared.
    float peak = 0.0f;
    for (int channel = 0; channel < std::min (output.getNumChannels(), 2); ++channel)
        peak = std::max (peak, output.getMagnitude (channel, 0, numSamples));
    if (!(peak < outputFloor))
    {
        faintTailSamples = 0;
        return;
    }
    if (!reverbDueALook (numSamples))
        return;
    const float masterReach = std::max (masterGain, 1.4f * params.master_vol);
    if (reverb.largestMagnitude() * 2.0f * reverb.wetGainReach() * masterReach < 4.0f * outputFloor)
    {
        reverb.reset();
        reverbKnownSilent = true;
    }
}

bool FxRack::reverbDueALook (int numSamples) noexcept
{
    constexpr int faintSamplesBeforeClearing = 8192;
    faintTailSamples = std::min (faintTailSamples + numSamples, faintSamplesBeforeClearing);
    if (!reverbRunning || faintTailSamples < faintSamplesBeforeClearing || reverb.isSmoothing())
        return false;
    faintTailSamples = 0; // whatever the look finds, the next one waits as long
    return true;
}

void FxRack::applyReverb (juce::AudioBuffer<float>& output, int numSamples,
                          const EngineParams& params) noexcept
{
    auto settings = reverbParameters (params);
    const bool fadingOut = !params.fx_rev_on;
    if (fadingOut)
        settings.wetLevel = 0.0f;
    reverb.setParameters (settings);
    reverbKnownSilent = false;
    float* left = output.getWritePointer (0);
    float* right = output.getWritePointer (1);
    if (fadingOut)
    {
        // Sample by sample up to the sample its gains arrive at 0, whatever the block: from there on its
        // state stands still, as a reverb switched off keeps it.
        for (int i = 0; i < numSamples && reverbRunning; ++i)
        {
            reverb.processStereoSampleBySample (left + i, right + i, 1);
            reverbRunning = reverb.isSmoothing();
        }
        return;
    }
    if (useReference)
        reverb.processStereoSampleBySample (left, right, numSamples);
    else
        reverb.processStereo (left, right, numSamples);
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
    const auto limitSample = [&] (int i)
    {
        left[i] = master_limiter::limit (left[i] * masterGain);
        if (right != nullptr)
            right[i] = master_limiter::limit (right[i] * masterGain);

        peak = std::max (peak, std::fabs (left[i]));
        scopeRing[(size_t) writeIndex].store (left[i], std::memory_order_relaxed);
        writeIndex = (writeIndex + 1) % scopeSize;
    };
    int i = 0;
    // Once a step leaves the gain where it is, every later step does too: the rest of the block runs
    // without the glide's chain from sample to sample.
    for (; i < numSamples; ++i)
    {
        const float next = masterGain + (target - masterGain) * 0.01f;
        if (sameBits (next, masterGain))
            break;
        masterGain = next;
        limitSample (i);
    }
#if !MORVEL_PORTABLE
    // Four samples at a time: the products in lanes, the limiter only on a group where one reaches it (it
    // leaves quieter samples, and a NaN, as they are); the peak over lanes, then over them.
    const lane::Sse2 gain (masterGain), threshold (master_limiter::threshold);
    lane::Sse2 peaks (0.0f);
    const auto limitGroup = [&] (float* samples)
    {
        const lane::Sse2 products = lane::Sse2 (_mm_loadu_ps (samples)) * gain;
        _mm_storeu_ps (samples, products.v);
        if (any (abs (products) >= threshold))
            for (int j = 0; j < 4; ++j)
                samples[j] = master_limiter::limit (samples[j]);
    };
    for (; !useReference && i + 4 <= numSamples; i += 4)
    {
        limitGroup (left + i);
        if (right != nullptr)
            limitGroup (right + i);
        // max keeps its second operand where the first is a NaN, as std::max (peak, x) keeps the peak.
        peaks = _mm_max_ps (abs (lane::Sse2 (_mm_loadu_ps (left + i))).v, peaks.v);
        for (int j = 0; j < 4; ++j)
        {
            scopeRing[(size_t) writeIndex].store (left[i + j], std::memory_order_relaxed);
            writeIndex = (writeIndex + 1) % scopeSize;
        }
    }
    alignas (16) float lanePeaks[4];
    _mm_store_ps (lanePeaks, peaks.v);
    for (const float lanePeak : lanePeaks)
        peak = std::max (peak, lanePeak);
#endif
    for (; i < numSamples; ++i)
        limitSample (i);
    // The reader takes the index, then the slots behind it: published once the block's slots are written.
    scopeWriteIndex.store (writeIndex);
    return peak;
}

bool FxRack::stagesBeforeReverbAtRest (const EngineParams& params, float delayTarget) const noexcept
{
    // A decaying state can stop short of zero (its last step underflows to nothing): at rest means that one
    // sample of zeros through copies of the states leaves each of them exactly as it is and gives +0.
    const TubeStage tube (params);
    const Overdrive overdrive (params);
    const Fuzz fuzz (params);
    for (size_t channel = 0; channel < 2; ++channel)
    {
        DcBlocker tubeCopy = tubeDc[channel];
        float x = tube.process (0.0f, tubeCopy);
        bool unchanged = sameBits (tubeCopy, tubeDc[channel]);
        if (params.fx_od_on)
        {
            float toneCopy = odState[channel];
            x = overdrive.process (x, toneCopy);
            unchanged = unchanged && sameBits (toneCopy, odState[channel]);
        }
        if (params.fx_fuzz_on)
            x = fuzz.process (x);
        if (params.fx_od_on || params.fx_fuzz_on)
        {
            DcBlocker driveCopy = driveDc[channel];
            x = driveCopy.process (x);
            unchanged = unchanged && sameBits (driveCopy, driveDc[channel]);
        }
        if (!unchanged || !sameBits (x, 0.0f))
            return false;
    }
    return delay.isSilent (delayTarget, params.fx_dly_fb, params.fx_dly_on);
}

bool FxRack::tailsAtRest (const EngineParams& params, float delayTarget) noexcept
{
    if (settingsMoving() || (reverbRunning && !params.fx_rev_on))
        return false;
    const float target = 1.4f * params.master_vol;
    if (masterGain < 0.0f || !sameBits (masterGain + (target - masterGain) * 0.01f, masterGain))
        return false;
    if (!stagesBeforeReverbAtRest (params, delayTarget))
        return false;
    if (reverbRunning && !reverbKnownSilent)
    {
        // The scan reads every reverb line: only once the output has come down to zeros.
        if (!lastOutputWasZero)
            return false;
        reverbKnownSilent = reverb.isSilent();
        lastOutputWasZero = reverbKnownSilent;
        if (!reverbKnownSilent)
            return false;
    }
    return true;
}

bool FxRack::processSilence (juce::AudioBuffer<float>& output, int numSamples, const EngineParams& params,
                             const HostTransport& transport) noexcept
{
    const int numChannels = output.getNumChannels();
    const float delayTarget = delayTargetSeconds (params, transport);
    if (numChannels > 2)
        return false;
    followSettings (params, transport, numChannels);
    if (!tailsAtRest (params, delayTarget))
        return false;
    skippedStagesBeforeReverb = false;

    if (reverbRunning)
    {
        reverb.setParameters (reverbParameters (params));
        // New settings start the gains moving: then the full path runs (setting them again is a no-op).
        if (reverb.isSmoothing())
            return false;
    }

    // The states at rest stay as they are; only positions and the delay's wobble move on.
    delay.skipSilence (numSamples, params.fx_dly_on);
    if (reverbRunning)
        reverb.skipSilence (numSamples);
    // What process counts for silent input and output (a look would find the reverb at rest).
    reverbDueALook (numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        std::fill_n (output.getWritePointer (channel), numSamples, 0.0f);

    if (numChannels > 0)
    {
        int writeIndex = scopeWriteIndex.load (std::memory_order_relaxed);
        for (int i = 0; i < std::min (numSamples, scopeSize - std::min (scopeZerosInARow, scopeSize)); ++i)
            scopeRing[(size_t) ((writeIndex + i) % scopeSize)].store (0.0f, std::memory_order_relaxed);
        scopeZerosInARow = (int) std::min<int64_t> ((int64_t) scopeZerosInARow + numSamples, scopeSize);
        writeIndex = (int) (((int64_t) writeIndex + numSamples) % scopeSize);
        scopeWriteIndex.store (writeIndex);
    }

    const float tubeMax = 0.0f, peak = 0.0f;
    const float glowTarget = std::min (1.0f, (0.35f + 0.65f * params.tube_drive) * tubeMax);
    tubeGlow.store (0.85f * tubeGlow.load() + 0.15f * glowTarget);
    outputPeak.store (std::max (0.92f * outputPeak.load(), peak));
    return true;
}
} // namespace morvel
