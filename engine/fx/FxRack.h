#pragma once

#include "../EngineParams.h"
#include "../HostTransport.h"
#include "DcBlocker.h"
#include "PingPongDelay.h"
#include "RoomReverb.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace morvel
{
/** Output section: tube stage, switched effects, reverb, master gain and limiter, display values. */
class FxRack
{
public:
    static constexpr int scopeSize = 512;

    FxRack();

    /** Sizes the delay lines and the reverb and resets the per-prepare state. Allocates. */
    void prepare (double sampleRate);
    /** Turns the voice sums into the final output: channel 0 left, channel 1 right when present. */
    void process (const float* mixLeft, const float* mixRight, juce::AudioBuffer<float>& output,
                  int numSamples, const EngineParams& params, const HostTransport& transport) noexcept;
    /** On: every block runs sample by sample through each stage in turn (the same samples; the
        straightforward form, kept as the reference the staged path is checked against). */
    void setUseReference (bool use) noexcept { useReference = use; }

    /** When every tail (filters, drive states, delay lines, reverb, master smoothing) is exactly at rest,
        does what process does to silent mix buffers, at a small fixed cost, and returns true: the output
        gets exact zeros, the positions and the display values move on. Otherwise does nothing and
        returns false (then process must run). */
    bool processSilence (juce::AudioBuffer<float>& output, int numSamples, const EngineParams& params,
                         const HostTransport& transport) noexcept;

    // Display values, written by the audio thread and read by the editor's timers.
    std::atomic<float> tubeGlow{0.4f};
    std::atomic<float> outputPeak{0.0f};
    std::array<std::atomic<float>, scopeSize> scopeRing{};
    std::atomic<int32_t> scopeWriteIndex{0};

private:
    void processSampleBySample (const float* mixLeft, const float* mixRight, juce::AudioBuffer<float>& output,
                                int numSamples, const EngineParams& params,
                                const HostTransport& transport) noexcept;
    /** Reverb, master, silence bookkeeping and display values after the stages before the reverb. */
    void finishBlock (juce::AudioBuffer<float>& output, int numSamples, const EngineParams& params,
                      float tubeMax) noexcept;
    void applyReverb (juce::AudioBuffer<float>& output, int numSamples, const EngineParams& params) noexcept;
    float applyMaster (juce::AudioBuffer<float>& output, int numSamples, const EngineParams& params) noexcept;

    std::array<DcBlocker, 2> tubeDc{};
    float masterGain = -1.0f; ///< negative until the first block after prepare
    std::array<float, 2> odState{};
    std::array<DcBlocker, 2> driveDc{};
    bool tailsAtRest (const EngineParams& params, float delayTarget) noexcept;

    PingPongDelay delay;
    RoomReverb reverb;
    bool reverbKnownSilent = true;  ///< proven by a scan since the reverb last ran
    bool lastOutputWasZero = false; ///< the last full block wrote only +0 (worth trying the scan)
    int scopeZerosInARow = scopeSize;
    bool useReference = false;
    LaneIsa laneIsa = bestLaneIsa(); ///< the curves eight samples at a time where AVX2
};
} // namespace morvel
