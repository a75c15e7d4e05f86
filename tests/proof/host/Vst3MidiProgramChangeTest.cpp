// MIDI program changes through the framework's VST3 hosting of the built bundle, with a state that turns
// them on: the hosted render is the offline renderer's, sample for sample, at two block sizes, whenever
// the message thread tells the parameters.

#include "HostedPlugin.h"
#include "ReferenceRuns.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr int programBefore = 14;

/** The plug-in's own state on a program, with MIDI program changes turned on (as an earlier session
    saved it; nothing in the host's view turns them on). */
juce::MemoryBlock stateWithProgramChangesOn (juce::AudioPluginInstance& instance)
{
    instance.setCurrentProgram (programBefore);
    juce::MemoryBlock hostBlob;
    instance.getStateInformation (hostBlob);
    auto state = pluginStateInsideVst3Blob (hostBlob);
    if (state == nullptr)
        return {};
    state->setAttribute ("midiProgramChange", 1);
    juce::MemoryBlock pluginBlob;
    juce::AudioProcessor::copyXmlToBinary (*state, pluginBlob);
    return pluginBlob;
}

/** The host's blob with the plug-in's own part replaced (the wrapper's data after it kept). */
juce::MemoryBlock hostBlobWith (const juce::MemoryBlock& hostBlob, const juce::MemoryBlock& pluginBlob)
{
    auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());
    const auto component = pluginBlobInsideVst3Blob (hostBlob);
    if (hostXml == nullptr || component.getSize() < 9)
        return {};
    // The plug-in's part: a magic number, its text's length, the text and a zero.
    const auto textLength =
        juce::ByteOrder::littleEndianInt (static_cast<const char*> (component.getData()) + 4);
    const auto ownPart = (size_t) textLength + 9;
    if (ownPart > component.getSize())
        return {};
    juce::MemoryBlock replaced (pluginBlob);
    replaced.append (static_cast<const char*> (component.getData()) + ownPart, component.getSize() - ownPart);
    auto* element = hostXml->getChildByName ("IComponent");
    element->deleteAllTextElements();
    element->addTextElement (replaced.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*hostXml, result);
    return result;
}

/** A held note across the first change, the second change on the same tick as a note and then one in
    the other bank; every tick a multiple of 16 (400 samples at 48 kHz), so sub-blocks cut alike at any
    block size that is a multiple of 16. */
ProofPhrase programChangePhrase()
{
    ProofPhrase phrase;
    auto& seq = phrase.ticks;
    seq.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
    seq.addEvent (juce::MidiMessage::programChange (1, 23), 320);
    seq.addEvent (juce::MidiMessage::noteOff (1, 40), 640);
    seq.addEvent (juce::MidiMessage::noteOn (1, 47, (juce::uint8) 110), 1600);
    seq.addEvent (juce::MidiMessage::programChange (1, 16), 1600);
    seq.addEvent (juce::MidiMessage::noteOff (1, 47), 2400);
    seq.addEvent (juce::MidiMessage::noteOn (1, 52, (juce::uint8) 90), 2720);
    seq.addEvent (juce::MidiMessage::programChange (1, 2), 2720);
    seq.addEvent (juce::MidiMessage::noteOff (1, 52), 3200);
    seq.sort();
    seq.updateMatchedPairs();
    return phrase;
}

juce::AudioBuffer<float> renderWithState (const ProofPhrase& phrase, const juce::MemoryBlock& state,
                                          int blockSize, juce::String& error)
{
    ScratchFolder scratch;
    const auto midiFile = scratch.folder.getChildFile ("phrase.mid");
    const auto stateFile = scratch.folder.getChildFile ("state.bin");
    const auto wavFile = scratch.folder.getChildFile ("phrase.wav");
    if (!phrase.writeMidiFile (midiFile) || !stateFile.replaceWithData (state.getData(), state.getSize()))
    {
        error = "cannot write the input files";
        return {};
    }
    juce::ChildProcess child;
    const juce::StringArray command{MORVEL_PROOF_RENDER_EXE,
                                    midiFile.getFullPathName(),
                                    "-o",
                                    wavFile.getFullPathName(),
                                    "--sample-format",
                                    "float32",
                                    "--state",
                                    stateFile.getFullPathName(),
                                    "--block",
                                    juce::String (blockSize),
                                    "--tail",
                                    "1",
                                    "--tempo",
                                    "120"};
    if (!child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        error = "could not start the renderer";
        return {};
    }
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (-1);
    if (child.getExitCode() != 0)
    {
        error = "morvel-render failed: " + output;
        return {};
    }
    double rate = 0.0;
    return readWav (wavFile, rate);
}
} // namespace

TEST (Vst3MidiProgramChange, TheHostedRenderIsTheRenderersAtTwoBlockSizes)
{
    const auto plugin = HostedPlugin::vst3 (MORVEL_PROOF_VST3_BUNDLE);
    ASSERT_TRUE (plugin.found) << "no VST3 plug-in in " << MORVEL_PROOF_VST3_BUNDLE;
    const auto phrase = programChangePhrase();

    std::unique_ptr<juce::AudioBuffer<float>> firstHosted;
    for (const int blockSize : {256, 1024})
    {
        SCOPED_TRACE (blockSize);
        juce::String error;
        auto instance = plugin.create (48000.0, blockSize, error);
        ASSERT_NE (instance, nullptr) << error;
        const auto state = stateWithProgramChangesOn (*instance);
        ASSERT_GT (state.getSize(), 0u);
        juce::MemoryBlock hostBlob;
        instance->getStateInformation (hostBlob);
        const auto withState = hostBlobWith (hostBlob, state);
        ASSERT_GT (withState.getSize(), 0u);
        instance->setStateInformation (withState.getData(), (int) withState.getSize());

        HostedRenderSettings settings;
        settings.blockSize = blockSize;
        settings.tempo = ProofPhrase::bpm;
        // Blocks of 256 on the message thread, which tells the parameters only after the render; blocks
        // of 1024 on a thread of their own while the message thread runs and tells them during it.
        juce::AudioBuffer<float> hosted;
        if (blockSize == 256)
            hosted = renderPhrase (*instance, phrase, settings);
        else
        {
            std::atomic<bool> finished{false};
            std::thread audio (
                [&]
                {
                    hosted = renderPhrase (*instance, phrase, settings);
                    finished.store (true);
                });
            while (!finished.load())
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            audio.join();
        }
        const auto reference = renderWithState (phrase, state, blockSize, error);
        ASSERT_TRUE (error.isEmpty()) << error;
        ASSERT_EQ (reference.getNumSamples(), hosted.getNumSamples());

        const auto difference = compareBuffers (hosted, reference, 0.0f);
        EXPECT_EQ (difference.firstOver, -1) << "largest difference " << difference.maxAbsolute;
        if (firstHosted == nullptr)
            firstHosted = std::make_unique<juce::AudioBuffer<float>> (hosted);
        else
            EXPECT_EQ (compareBuffers (hosted, *firstHosted, 0.0f).firstOver, -1)
                << "the same at both block sizes";

        // The host hears of the last program once the plug-in's message thread has told it.
        for (int wait = 0; wait < 100 && instance->getCurrentProgram() != 2; ++wait)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (instance->getCurrentProgram(), 2);
    }

    // Without the option the same file renders as one program throughout: the changes are what differs,
    // from the first change's sample on.
    juce::String error;
    auto instance = plugin.create (48000.0, 256, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->setCurrentProgram (programBefore);
    HostedRenderSettings settings;
    settings.tempo = ProofPhrase::bpm;
    const auto unchanged = renderPhrase (*instance, phrase, settings);
    const auto difference = compareBuffers (unchanged, *firstHosted, 0.0f);
    EXPECT_EQ (difference.firstOver, (int) std::lround (phrase.secondsAt (320) * 48000.0));
}
