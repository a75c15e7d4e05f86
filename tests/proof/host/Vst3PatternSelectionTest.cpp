// Pattern selection by notes in a host's clip, through the built VST3 bundle: the selection keys land on
// the playing pattern's bar line, in real-time-sized blocks and in one block for the whole clip alike,
// giving exactly what the chain of the same slots plays.

#include "HostedPlugin.h"
#include "HostedRender.h"

#include <gtest/gtest.h>

namespace
{
/** The plug-in state the renderer saves after its options (as a host would store it). */
juce::MemoryBlock preparedState (const juce::File& folder, const juce::StringArray& options)
{
    const auto target = folder.getChildFile ("prepared.state");
    target.deleteFile();
    juce::StringArray command{MORVEL_PROOF_RENDER_EXE,
                              "--set",
                              "arp_on=on",
                              "--set",
                              "arp_pattern=on",
                              "--set",
                              "arp_sync=on",
                              "--set",
                              "arp_rate=1/16",
                              "--pattern",
                              "A3",
                              "--generate-pattern",
                              "11",
                              "--pattern",
                              "A2",
                              "--generate-pattern",
                              "12",
                              "--pattern",
                              "A1",
                              "--generate-pattern",
                              "13"};
    command.addArray (options);
    command.addArray ({"--save-state", target.getFullPathName()});
    juce::ChildProcess process;
    juce::MemoryBlock state;
    if (process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        target.loadFileAsData (state);
    }
    return state;
}

/** The host's own blob for the instance with the plug-in's part replaced by state. */
void restoreThroughTheHost (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    juce::MemoryBlock hostBlob;
    instance.getStateInformation (hostBlob);
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());
    ASSERT_NE (xml, nullptr);
    auto* component = xml->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);
    component->deleteAllTextElements();
    component->addTextElement (state.toBase64Encoding());
    xml->removeChildElement (xml->getChildByName ("IEditController"), true);
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);
    instance.setStateInformation (edited.getData(), (int) edited.getSize());
}

/** Key 48 held for four bars of 1/16 steps; with selections, key 2 (A3) in the first bar and key 1 (A2)
    in the second. (The framework's VST3 host turns a controller into a parameter change at the block's
    start, so the bank controller is left out: real hosts send it at its sample.) */
ProofPhrase clip (bool withSelections)
{
    ProofPhrase phrase;
    const auto beat = [] (double beats) { return beats * ProofPhrase::ticksPerQuarter; };
    phrase.ticks.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), beat (0.0));
    if (withSelections)
    {
        phrase.ticks.addEvent (juce::MidiMessage::noteOn (1, 2, (juce::uint8) 100), beat (2.5));
        phrase.ticks.addEvent (juce::MidiMessage::noteOff (1, 2), beat (2.75));
        phrase.ticks.addEvent (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 100), beat (6.5));
        phrase.ticks.addEvent (juce::MidiMessage::noteOff (1, 1), beat (6.75));
    }
    phrase.ticks.addEvent (juce::MidiMessage::noteOff (1, 48), beat (15.9));
    phrase.ticks.sort();
    return phrase;
}
} // namespace

TEST (Vst3PatternSelection, ClipNotesLandOnTheBarLineInSmallBlocksAndInOneLargeBlock)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const auto plugin = HostedPlugin::vst3 (MORVEL_PROOF_VST3_BUNDLE);
    ASSERT_TRUE (plugin.found);
    auto folder = juce::File::createTempFile ("morvel-vst3-patterns");
    ASSERT_TRUE (folder.createDirectory());

    const auto withKeys = preparedState (folder, {"--pattern-keys", "on"});
    // The same slots as a chain: A1 for a bar, A3 for a bar, then A2.
    juce::String chain = "A1 A3";
    for (int i = 0; i < 62; ++i)
        chain += " A2";
    const auto asChain = preparedState (folder, {"--chain", chain});
    const auto alone = preparedState (folder, {});
    ASSERT_GT (withKeys.getSize(), 100u);
    ASSERT_GT (asChain.getSize(), 100u);

    // The large block holds both selections and the first bar line; the key's release falls into the
    // last (by the arpeggiator's rule a key changes every step of its block). (A render that is one
    // block from start to end comes out silent through the framework's VST3 host, also for a plain
    // phrase without any of this: the clip takes two.)
    for (const int blockSize : {64, 56000})
    {
        HostedRenderSettings settings;
        settings.sampleRate = 16000.0;
        settings.blockSize = blockSize;
        settings.tempo = ProofPhrase::bpm;
        const auto renderWith = [&] (const juce::MemoryBlock& state, bool withSelections)
        {
            juce::String error;
            auto instance = plugin.create (settings.sampleRate, blockSize, error);
            EXPECT_NE (instance, nullptr) << error;
            if (instance == nullptr)
                return juce::AudioBuffer<float>();
            restoreThroughTheHost (*instance, state);
            return renderPhrase (*instance, clip (withSelections), settings);
        };
        const auto selected = renderWith (withKeys, true);
        const auto chained = renderWith (asChain, false);
        const auto unselected = renderWith (alone, false);
        ASSERT_GT (selected.getNumSamples(), 8 * 16000);

        const auto difference = compareBuffers (selected, chained, 0.0f);
        EXPECT_EQ (difference.firstOver, -1)
            << "block " << blockSize << ": largest difference " << difference.maxAbsolute;
        EXPECT_GT (peakOf (selected), 1.0e-3f);
        // Without the selections only A1 plays: the clip's notes did change the pattern.
        EXPECT_NE (compareBuffers (selected, unselected, 1.0e-4f).firstOver, -1) << "block " << blockSize;
    }
    folder.deleteRecursively();
}
