// States nested far past the XML guard's limit, handed to the built VST3 bundle through the framework's
// hosting as a host hands a project's component state: the plug-in returns at once and keeps its state.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock stateBlob (const std::string& xml)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) xml.size() + 1);
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** `<a>/>` n times and the closing tags inside the parameter tree: deep nesting whose text looks like
    closing tags to a counter. */
juce::MemoryBlock deepState (int depth)
{
    std::string xml = "<PARAMETERS presetIndex=\"3\">";
    for (int i = 0; i < depth; ++i)
        xml += "<a>/>";
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    return stateBlob (xml + "</PARAMETERS>");
}

/** The host's blob with its component state replaced by the given plug-in state. */
juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostBlob,
                                      const juce::MemoryBlock& componentState)
{
    auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());
    if (hostXml == nullptr || hostXml->getChildByName ("IComponent") == nullptr)
        return {};
    auto* component = hostXml->getChildByName ("IComponent");
    component->deleteAllTextElements();
    component->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*hostXml, result);
    return result;
}
} // namespace

TEST (Vst3HostileState, DeepStatesAreRefusedThroughTheWrapper)
{
    const auto plugin = HostedPlugin::vst3 (MORVEL_PROOF_VST3_BUNDLE);
    ASSERT_TRUE (plugin.found) << "no VST3 plug-in in " << MORVEL_PROOF_VST3_BUNDLE;
    juce::String error;
    const auto instance = plugin.create (48000.0, 256, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->setCurrentProgram (9);
    juce::MemoryBlock before;
    instance->getStateInformation (before);
    const auto stateBefore = pluginBlobInsideVst3Blob (before);
    ASSERT_FALSE (stateBefore.isEmpty());

    juce::MemoryBlock regression;
    ASSERT_TRUE (juce::File (MORVEL_PROOF_FUZZ_CORPUS)
                     .getChildFile ("state/st_deep_compact_6000.bin")
                     .loadFileAsData (regression));
    const std::pair<const char*, juce::MemoryBlock> states[] = {
        {"the 6,000-level regression", regression},
        {"20,000 levels", deepState (20000)},
        {"100,000 levels", deepState (100000)},
    };
    for (const auto& [what, state] : states)
    {
        const auto hostBlob = withComponentState (before, state);
        ASSERT_FALSE (hostBlob.isEmpty()) << what;
        instance->setStateInformation (hostBlob.getData(), (int) hostBlob.getSize());
        juce::MemoryBlock after;
        instance->getStateInformation (after);
        EXPECT_EQ (pluginBlobInsideVst3Blob (after), stateBefore) << what;
        EXPECT_EQ (instance->getCurrentProgram(), 9) << what;
    }

    // The same path carries an ordinary state to the plug-in.
    const auto other = plugin.create (48000.0, 256, error);
    ASSERT_NE (other, nullptr) << error;
    other->setCurrentProgram (20);
    juce::MemoryBlock otherBlob;
    other->getStateInformation (otherBlob);
    const auto ordinary = withComponentState (before, pluginBlobInsideVst3Blob (otherBlob));
    instance->setStateInformation (ordinary.getData(), (int) ordinary.getSize());
    EXPECT_EQ (instance->getCurrentProgram(), 20);
}
