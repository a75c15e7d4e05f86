// The arpeggiator's Host Sync through the framework's LV2 hosting: whatever part of the song position
// the host gives (the running quarter-note position, or only the bar with its frame, each block or only
// when it changes), a key pressed off the grid starts its steps on the grid, where a host that gives the
// quarter-note position every block (as every VST3 host does) has them.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const juce::String pluginUri = "https://morvel.audio/plugins/morvel-one";
constexpr double sampleRate = 48000.0;
constexpr double bpm = 90.0;
constexpr int samplesPerBeat = 32000; // 90 beats per minute at 48 kHz
constexpr int keyDown = 19200;        // beat 0.6
constexpr int keyUp = keyDown + 3 * samplesPerBeat;
constexpr int length = 4 * samplesPerBeat;

/** What the host's play head gives: the test moves its position before every block. */
struct TestPlayHead final : juce::AudioPlayHead
{
    enum class Gives
    {
        quartersEveryBlock,     ///< position in quarter notes, bar and its start, frame, tempo, metre
        barAndFrameEveryBlock,  ///< the bar, the frame, tempo and metre; no quarter-note position
        barAndFrameWhenChanged, ///< as above, in the first block only (as LV2 hosts send it)
        quartersWhenChanged     ///< everything, in the first block only
    };

    explicit TestPlayHead (Gives what) : gives (what) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        const bool onlyFirst = gives == Gives::barAndFrameWhenChanged || gives == Gives::quartersWhenChanged;
        if (onlyFirst && samplePosition > 0)
            return {};
        PositionInfo info;
        const double quarters = samplePosition / sampleRate * bpm / 60.0;
        info.setIsPlaying (true);
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature{4, 4});
        info.setTimeInSamples (samplePosition);
        info.setBarCount ((int64_t) (quarters / 4.0));
        if (gives == Gives::quartersEveryBlock || gives == Gives::quartersWhenChanged)
        {
            info.setPpqPosition (quarters);
            info.setPpqPositionOfLastBarStart (4.0 * (double) (int64_t) (quarters / 4.0));
        }
        return info;
    }

    const Gives gives;
    int64_t samplePosition = 0;
};

void setByName (juce::AudioPluginInstance& instance, const juce::String& name, float normalised)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (1024) == name)
        {
            parameter->setValueNotifyingHost (normalised);
            return;
        }
    ADD_FAILURE() << "no parameter " << name;
}

/** The key held from beat 0.6 for three beats, 1/8 steps up, half gated, a short envelope and no
    effects, rendered in blocks of blockSize; the play head moves with the blocks. */
std::vector<float> renderKeyOffTheGrid (const HostedPlugin& plugin, TestPlayHead* playHead, int blockSize)
{
    juce::String error;
    auto instance = plugin.create (sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    if (instance == nullptr)
        return {};
    // The LV2 hosting normalises over the range the bundle gives: a choice's index over its last.
    setByName (*instance, "Arp On", 1.0f);
    setByName (*instance, "Host Sync", 1.0f);
    setByName (*instance, "Arp Rate", 1.0f / 5.0f); // "1/8"
    setByName (*instance, "Arp Mode", 0.0f);        // "UP"
    setByName (*instance, "Arp Gate", (0.5f - 0.05f) / 0.95f);
    setByName (*instance, "Arp Swing", 0.0f);
    setByName (*instance, "Arp Latch", 0.0f);
    setByName (*instance, "Acid Pattern", 0.0f);
    setByName (*instance, "A Attack", 0.0f);
    setByName (*instance, "A Sustain", 1.0f);
    setByName (*instance, "A Release", 0.0f);
    setByName (*instance, "Delay On", 0.0f);
    setByName (*instance, "Reverb On", 0.0f);
    instance->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    instance->processBlock (block, midi); // the settings arrive
    instance->setPlayHead (playHead);
    instance->prepareToPlay (sampleRate, blockSize);

    std::vector<float> output;
    for (int start = 0; start < length; start += blockSize)
    {
        const int numSamples = std::min (blockSize, length - start);
        block.setSize (2, numSamples, false, false, true);
        block.clear();
        midi.clear();
        if (keyDown >= start && keyDown < start + numSamples)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), keyDown - start);
        if (keyUp >= start && keyUp < start + numSamples)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), keyUp - start);
        if (playHead != nullptr)
            playHead->samplePosition = start;
        instance->processBlock (block, midi);
        output.insert (output.end(), block.getReadPointer (0), block.getReadPointer (0) + numSamples);
    }
    return output;
}

/** Samples at which the sound rises above 1e-3 after 50 ms below it. */
std::vector<int> onsetsOf (const std::vector<float>& samples)
{
    std::vector<int> onsets;
    int quiet = 2400;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        if (std::abs (samples[i]) <= 1.0e-3f)
            ++quiet;
        else
        {
            if (quiet >= 2400)
                onsets.push_back ((int) i);
            quiet = 0;
        }
    }
    return onsets;
}
} // namespace

TEST (Lv2HostSync, AKeyOffTheGridStartsItsStepsOnTheGridWhateverPositionTheHostGives)
{
    const auto plugin = HostedPlugin::lv2 (MORVEL_PROOF_LV2_FOLDER, pluginUri);
    ASSERT_TRUE (plugin.found);

    // Without a position the steps run from the key (and at the panel's own tempo).
    const auto freeRunning = onsetsOf (renderKeyOffTheGrid (plugin, nullptr, 256));
    ASSERT_FALSE (freeRunning.empty());
    EXPECT_NEAR (freeRunning.front(), keyDown, 48);

    // On the grid: beat 1.0, then every half beat while the key is held (to beat 3.6).
    const std::vector<int> grid = {32000, 48000, 64000, 80000, 96000, 112000};
    using Gives = TestPlayHead::Gives;
    for (const auto gives : {Gives::quartersEveryBlock, Gives::barAndFrameEveryBlock,
                             Gives::barAndFrameWhenChanged, Gives::quartersWhenChanged})
        for (const int blockSize : {256, 97, 1024})
        {
            SCOPED_TRACE (testing::Message()
                          << "play head kind " << (int) gives << ", blocks of " << blockSize);
            TestPlayHead playHead (gives);
            const auto onsets = onsetsOf (renderKeyOffTheGrid (plugin, &playHead, blockSize));
            EXPECT_EQ (onsets.size(), grid.size());
            for (size_t i = 0; i < std::min (grid.size(), onsets.size()); ++i)
            {
                // The first sample above the threshold comes a few samples into the attack.
                EXPECT_GE (onsets[i], grid[i] - 1) << "step " << i;
                EXPECT_LE (onsets[i], grid[i] + 48) << "step " << i;
            }
        }
}
