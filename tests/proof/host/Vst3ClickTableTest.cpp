// Every parameter jumped from one end of its range to the other and back under a held chord, through the
// framework's VST3 hosting of the built bundle, at a block boundary as a host's automation lands: at most
// +10 dB above 8 kHz at the change against the louder of before and after.

#include "../../support/ClickMeter.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace
{
constexpr int tableSize = 68;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr double clickLimitDecibels = 10.0;

/** Rows measured and shown but not held to the limit, with the reason. */
const std::map<std::string, std::string> pendingRows = {};

/** The effect a row's parameter belongs to: switched on under the row, so that the jump is heard. */
const std::map<std::string, std::string> switchOfRow = {
    {"OD Drive", "OD On"},        {"OD Tone", "OD On"},        {"Fuzz Gain", "Fuzz On"},
    {"Fuzz Level", "Fuzz On"},    {"Delay Time", "Delay On"},  {"Delay Sync", "Delay On"},
    {"Delay FB", "Delay On"},     {"Delay Mix", "Delay On"},   {"Reverb Size", "Reverb On"},
    {"Reverb Damp", "Reverb On"}, {"Reverb Mix", "Reverb On"},
};

struct JumpClicks
{
    double up = 0.0;          ///< minimum to maximum
    double down = 0.0;        ///< maximum back to minimum
    double levelChange = 0.0; ///< dB between the 100 ms before the first jump and the 100 ms after it
};

double levelDecibels (const juce::AudioBuffer<float>& audio, int start, int length)
{
    double sum = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = start; i < start + length; ++i)
            sum += (double) audio.getSample (channel, i) * audio.getSample (channel, i);
    return 10.0 * std::log10 (sum / (double) length + 1.0e-30);
}

/** The louder channel's click at the change. */
double clickAt (const juce::AudioBuffer<float>& audio, int changeAt)
{
    double loudest = -1000.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const float* data = audio.getReadPointer (channel);
        const std::vector<float> samples (data, data + audio.getNumSamples());
        loudest = std::max (loudest, clickDecibelsAbove8kHz (samples, sampleRate, changeAt));
    }
    return loudest;
}

class Vst3ClickTable : public testing::TestWithParam<int>
{
protected:
    static void SetUpTestSuite()
    {
        plugin = std::make_unique<HostedPlugin> (HostedPlugin::vst3 (MORVEL_PROOF_VST3_BUNDLE));
    }
    static void TearDownTestSuite() { plugin.reset(); }

    /** Defaults everywhere, the row's effect on and the row at its minimum; a chord held 1.5 s, the row
        to its maximum for 1 s, then back to its minimum. */
    static JumpClicks measureRow (int row, juce::String& error) { return measureJump (row, error); }

    /** As measureRow; a row of -1 changes the host's program instead (30 to 48 and back), over defaults. */
    static JumpClicks measureJump (int row, juce::String& error)
    {
        auto instance = plugin->create (sampleRate, blockSize, error);
        if (instance == nullptr)
            return {};
        instance->enableAllBuses();
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
        const auto& parameters = instance->getParameters();
        const auto rowNamed = [&] (const juce::String& name)
        {
            for (int i = 0; i < tableSize; ++i)
                if (parameters[i]->getName (64) == name)
                    return parameters[i];
            return (juce::AudioProcessorParameter*) nullptr;
        };
        for (int i = 0; i < tableSize; ++i)
            parameters[i]->setValueNotifyingHost (parameters[i]->getDefaultValue());
        juce::AudioProcessorParameter* jumped = nullptr;
        if (row >= 0)
        {
            const auto switchOf = switchOfRow.find (expectedParameters[row].name);
            if (switchOf != switchOfRow.end())
                rowNamed (switchOf->second)->setValueNotifyingHost (1.0f);
            jumped = parameters[row];
        }
        const auto jumpTo = [&] (bool up)
        {
            if (jumped != nullptr)
                jumped->setValueNotifyingHost (up ? 1.0f : 0.0f);
            else
                instance->setCurrentProgram (up ? 48 : 30);
        };
        jumpTo (false);

        const int totalBlocks = (int) (3.2 * sampleRate) / blockSize;
        const int chordBlock = (int) (0.2 * sampleRate) / blockSize;
        const int upBlock = chordBlock + (int) (1.5 * sampleRate) / blockSize;
        const int downBlock = upBlock + (int) (1.0 * sampleRate) / blockSize;
        juce::AudioBuffer<float> audio (2, totalBlocks * blockSize);
        juce::AudioBuffer<float> block (std::max (2, instance->getTotalNumOutputChannels()), blockSize);
        for (int b = 0; b < totalBlocks; ++b)
        {
            juce::MidiBuffer midi;
            if (b == chordBlock)
                for (int note : {48, 55, 64})
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 64), 0);
            // Set between two blocks: the hosting hands the change over at the start of the next.
            if (b == upBlock || b == downBlock)
                jumpTo (b == upBlock);
            block.clear();
            instance->processBlock (block, midi);
            for (int channel = 0; channel < 2; ++channel)
                audio.copyFrom (channel, b * blockSize, block, channel, 0, blockSize);
        }
        instance->releaseResources();
        const int upAt = upBlock * blockSize, window = (int) (0.1 * sampleRate);
        return {clickAt (audio, upAt), clickAt (audio, downBlock * blockSize),
                levelDecibels (audio, upAt + (int) (0.05 * sampleRate), window) -
                    levelDecibels (audio, upAt - window, window)};
    }

    static std::unique_ptr<HostedPlugin> plugin;
};

std::unique_ptr<HostedPlugin> Vst3ClickTable::plugin;
} // namespace

TEST_P (Vst3ClickTable, JumpUnderAHeldChordStaysWithin10DecibelsAbove8kHz)
{
    ASSERT_TRUE (plugin->found) << "no VST3 plug-in in " << MORVEL_PROOF_VST3_BUNDLE;
    const int row = GetParam();
    const std::string name = expectedParameters[row].name;
    juce::String error;
    const auto clicks = measureRow (row, error);
    ASSERT_TRUE (error.isEmpty()) << error;
    std::printf ("click table | %-12s | min to max %+6.2f dB | max to min %+6.2f dB\n", name.c_str(),
                 clicks.up, clicks.down);

    const auto pending = pendingRows.find (name);
    if (pending != pendingRows.end())
        GTEST_SKIP() << "measured " << clicks.up << " / " << clicks.down
                     << " dB; pending: " << pending->second;
    EXPECT_LE (clicks.up, clickLimitDecibels) << name << " from its minimum to its maximum";
    EXPECT_LE (clicks.down, clickLimitDecibels) << name << " from its maximum to its minimum";
}

TEST_F (Vst3ClickTable, ProgramChangeUnderAHeldChordStaysWithin10DecibelsAbove8kHz)
{
    ASSERT_TRUE (plugin->found) << "no VST3 plug-in in " << MORVEL_PROOF_VST3_BUNDLE;
    juce::String error;
    const auto clicks = measureJump (-1, error);
    ASSERT_TRUE (error.isEmpty()) << error;
    std::printf ("click table | %-12s | 30 to 48 %+6.2f dB | 48 to 30 %+6.2f dB | level %+.1f dB\n",
                 "Program", clicks.up, clicks.down, clicks.levelChange);
    EXPECT_LE (clicks.up, clickLimitDecibels);
    EXPECT_LE (clicks.down, clickLimitDecibels);
}

INSTANTIATE_TEST_SUITE_P (EveryParameter, Vst3ClickTable, testing::Range (0, tableSize),
                          [] (const testing::TestParamInfo<int>& rowInfo)
                          {
                              std::string name = expectedParameters[rowInfo.param].name;
                              for (auto& c : name)
                                  if (!std::isalnum ((unsigned char) c))
                                      c = '_';
                              return std::to_string (rowInfo.param) + "_" + name;
                          });
