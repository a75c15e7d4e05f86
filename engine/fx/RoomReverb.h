#pragma once

#include "../simd/ReverbTiles.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace morvel
{
/** The framework's stereo reverb (eight parallel combs into four series all-passes per channel), the same
    operations in the same order, so the same samples; written out here so that the engine can tell when
    its tail has died to exact zeros and then skip it. */
class RoomReverb
{
public:
    RoomReverb();

    /** Sizes the filters for the rate and clears them. Allocates. */
    void setSampleRate (double sampleRate);
    void setParameters (const juce::Reverb::Parameters& newParameters) noexcept;
    void reset() noexcept;
    /** Vector lanes take four samples at a time where the build has them (the combs of a channel side by
        side, the all-passes and gains over four consecutive samples); the rest run one by one. Both forms
        take each sample's operations in the same order. */
    void processStereo (float* left, float* right, int numSamples) noexcept;
    /** The lanes processStereo runs in: the widest available unless set narrower (Float: one sample at a
        time, as processStereoSampleBySample). */
    void setLaneIsa (LaneIsa isa) noexcept
    {
        const LaneIsa best = bestLaneIsa();
        laneIsa = (int) isa > (int) best ? best : isa;
    }
    /** Every sample on its own: the framework's loop, kept as the reference. */
    void processStereoSampleBySample (float* left, float* right, int numSamples) noexcept;

    /** True when every filter holds exact (positive) zeros and no gain is still moving: silence in then
        gives silence out, and processStereo may be replaced by skipSilence. Reads every buffer. */
    bool isSilent() const noexcept;
    /** The largest magnitude any filter holds (0 when all hold zeros). Reads every buffer. */
    float largestMagnitude() const noexcept;
    /** The largest the two wet gains together are or are heading to. */
    float wetGainReach() const noexcept;
    /** The gains start where a bypassed reverb is (no wet, unity dry), so that the next settings fade the
        reverb in. */
    void startFromBypass() noexcept;
    /** True while a gain or the damping still moves towards new settings. */
    bool isSmoothing() const noexcept;
    /** What processStereo does to silent filters fed numSamples of zeros: only the positions move. */
    void skipSilence (int numSamples) noexcept;

private:
    struct Line
    {
        std::vector<float> buffer;
        int index = 0;

        void setSize (int size);
        float& current() noexcept { return buffer[(size_t) index]; }
        // A compare instead of a division: the same positions, and no divide per filter and sample.
        void advance() noexcept
        {
            if (++index == (int) buffer.size())
                index = 0;
        }
        bool holdsOnlyZeros() const noexcept;
    };

    struct Comb : Line
    {
        float last = 0.0f;
        float process (float input, float damp, float feedbackLevel) noexcept;
    };

    struct AllPass : Line
    {
        float process (float input) noexcept;
    };

    void updateDamping() noexcept;
    void processSample (float& left, float& right) noexcept;
    /** Whole tiles of four samples from the start; returns how many samples it processed. */
    int processTiles (float* left, float* right, int numSamples) noexcept;

    static constexpr int numCombs = 8, numAllPasses = 4, numChannels = 2;

    juce::Reverb::Parameters parameters;
    float gain = 0.015f;
    std::array<std::array<Comb, numCombs>, numChannels> comb;
    std::array<std::array<AllPass, numAllPasses>, numChannels> allPass;
    LaneIsa laneIsa = bestLaneIsa();
    bool linesHoldATile = false; ///< every line at least a tile long: a tile's slots are all different
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
};
} // namespace morvel
