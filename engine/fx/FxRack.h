#pragma once

#include "../EngineParams.h"
#include "../HostTransport.h"
#include "DcBlocker.h"
#include "PingPongDelay.h"
#include "RoomReverb.h"
#include "ValueRamp.h"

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

    /** How long a setting that jumps takes to reach its new value, and a switched unit to fade. */
    static constexpr double rampSeconds = 0.005;
    /** Output peak below which a 24-bit file holds only zeros (about -144 dBFS): tails that would reach the
        output only below it are cleared. */
    static constexpr float outputFloor = 6.3e-8f;

private:
    friend struct FxRackInsideView; // the tests' look at the tail clearing and the skipped stages

    /** The block's settings into the ramps and the switches' fades (a change starts a ramp). */
    void followSettings (const EngineParams& params, const HostTransport& transport,
                         int numChannels) noexcept;
    /** True while a setting or a switch is still on its way. */
    bool settingsMoving() const noexcept;
    /** After each block: with silent input, clears the delay lines and the reverb once what they hold
        would reach the output only below outputFloor (the silent path then takes over). */
    void clearFaintTails (const float* mixLeft, const float* mixRight, const juce::AudioBuffer<float>& output,
                          int numSamples, const EngineParams& params) noexcept;
    /** Counts a block of silent input whose output stayed below outputFloor; true when the reverb is due a
        look at what it holds. */
    bool reverbDueALook (int numSamples) noexcept;

    void processSampleBySample (const float* mixLeft, const float* mixRight, juce::AudioBuffer<float>& output,
                                int numSamples, const EngineParams& params,
                                const HostTransport& transport) noexcept;
    /** Reverb, master, silence bookkeeping and display values after the stages before the reverb. */
    void finishBlock (const float* mixLeft, const float* mixRight, juce::AudioBuffer<float>& output,
                      int numSamples, const EngineParams& params, float tubeMax) noexcept;
    void applyReverb (juce::AudioBuffer<float>& output, int numSamples, const EngineParams& params) noexcept;
    float applyMaster (juce::AudioBuffer<float>& output, int numSamples, const EngineParams& params) noexcept;

    std::array<DcBlocker, 2> tubeDc{};
    float masterGain = -1.0f; ///< negative until the first block after prepare
    std::array<float, 2> odState{};
    std::array<DcBlocker, 2> driveDc{};
    bool tailsAtRest (const EngineParams& params, float delayTarget) noexcept;
    /** The tube stage, the drives and the delay turn zeros into +0 and stay as they are. */
    bool stagesBeforeReverbAtRest (const EngineParams& params, float delayTarget) const noexcept;

    PingPongDelay delay;
    RoomReverb reverb;

    // Settings that scale or switch the signal, and the switches' fades (0 off, 1 on).
    int rampSamples = 240;
    ValueRamp tubeDrive, tubeWarmth, odDrive, odTone, fuzzGain, fuzzLevel, delayFeedback, delayMix;
    ValueRamp odBlend, fuzzBlend, driveDcBlend, delayBlend;
    bool reverbStarted = false;             ///< the first block after prepare takes the switch as it is
    float firstDelayTarget = -1.0f;         ///< the delay time aimed at since prepare, until it first moves
    bool reverbRunning = false;             ///< on, or fading out
    bool clearsFaintTails = true;           ///< off only in tests that compare with the tails kept
    bool skippedStagesBeforeReverb = false; ///< the last block ran only the reverb and the master
    int faintTailSamples = 0;       ///< samples in a row of silent input with the output below outputFloor
    bool reverbKnownSilent = true;  ///< proven by a scan since the reverb last ran
    bool lastOutputWasZero = false; ///< the last full block wrote only +0 (worth trying the scan)
    int scopeZerosInARow = scopeSize;
    bool useReference = false;
};
} // namespace morvel
